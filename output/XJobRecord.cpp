// The job record, written by hand: a handful of fields need no JSON library.
#include "XJobRecord.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// A JSON string: quotes, backslashes and control characters escaped; other bytes as they are
// (names from data files are taken to be UTF-8).
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// JSON has no NaN or infinity: such a value is null.
std::string Number(double value) {
    const std::string text = PlainNumber(value);
    return text == "NA" || text == "Inf" || text == "-Inf" ? "null" : text;
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// A job killed between its two saves leaves the first one's files, which then say so.
const char* CrossValidationState(const CXJobResults& r) {
    if (r.crossValidations == 0) return "\"none\"";
    return r.crossValidated ? "\"done\"" : "\"pending\"";
}

std::string QuotedList(const std::vector<std::string>& names) {
    std::string list = "[";
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i > 0 ? ", " : "") + Quoted(names[i]);
    return list + "]";
}

// Which samples of a matrix went where; only data sets read from a matrix have it.
void WriteSamples(std::ostream& out, const CXSampleUse& s) {
    out << "  \"samples\": {\"group_a\": " << QuotedList(s.groupA)
        << ", \"group_b\": " << QuotedList(s.groupB);
    // Designs of several groups or of blocks add their keys, so that other records keep their
    // bytes.
    if (!s.moreGroups.empty()) {
        out << ", \"more_groups\": [";
        for (std::size_t g = 0; g < s.moreGroups.size(); ++g)
            out << (g > 0 ? ", " : "") << QuotedList(s.moreGroups[g]);
        out << "]";
    }
    if (!s.blocks.empty()) out << ", \"blocks\": " << QuotedList(s.blocks);
    out << ", \"left_out\": " << QuotedList(s.leftOut)
        << ", \"columns_left_out\": " << QuotedList(s.columnsLeftOut)
        << ", \"genes_dropped_for_missing_values\": " << s.droppedGenes << "},\n";
}

void WriteLevels(std::ostream& out, const CXJobResults& r) {
    out << "  \"levels\": [";
    for (std::size_t v = 0; v < r.levels.size(); ++v) {
        out << (v > 0 ? ", " : "") << "{\"level\": " << Number(std::atof(r.levels[v].c_str()))
            << ", \"text\": " << Quoted(r.levels[v]);
        if (r.crossValidations > 0)
            out << ", \"share\": " << Number(std::atof(r.proportions[v].c_str()));
        out << "}";
    }
    out << "],\n";
}
} // namespace

void WriteJobRecord(std::ostream& out, const CXJobResults& r) {
    out << "{\n";
    out << "  \"program\": \"Orvanel\",\n";
    out << "  \"version\": " << Quoted(r.version) << ",\n";
    out << "  \"job\": {\"number\": " << r.jobNumber << ", \"first_line\": " << r.firstLine
        << ", \"job_file\": " << Quoted(r.jobFile) << "},\n";
    out << "  \"data\": {\"file\": " << Quoted(r.dataFile) << ", \"genes\": " << r.genes
        << ", \"group_a\": {\"name\": " << Quoted(r.groupA) << ", \"arrays\": " << r.arraysA
        << "}, \"group_b\": {\"name\": " << Quoted(r.groupB) << ", \"arrays\": " << r.arraysB
        << "}";
    if (!r.moreArrays.empty()) {
        out << ", \"more_groups\": [";
        for (std::size_t g = 0; g < r.moreArrays.size(); ++g)
            out << (g > 0 ? ", " : "") << "{\"name\": "
                << Quoted(g < r.moreGroups.size() ? r.moreGroups[g] : std::string())
                << ", \"arrays\": " << r.moreArrays[g] << "}";
        out << "]";
    }
    out << ", \"taken_to_log2\": " << Bool(r.takenToLog2) << "},\n";
    if (r.samples) WriteSamples(out, *r.samples);
    // Only a one-sided test names its side, so that the records of two-sided jobs keep their bytes.
    out << "  \"test\": {\"name\": " << Quoted(r.test) << ", \"code\": " << Quoted(r.testCode);
    if (!r.side.empty()) out << ", \"side\": " << Quoted(r.side);
    out << "},\n";
    out << "  \"procedure\": " << Quoted(r.procedure) << ",\n";
    out << "  \"p_values\": " << (r.exact ? "\"exact\"" : "\"estimated\"") << ",\n";
    if (r.HasNullSamples())
        out << "  \"null_samples\": {\"count\": " << r.nullSamples
            << ", \"bootstrap\": " << Bool(r.bootstrap)
            << ", \"complete_enumeration\": " << Bool(r.completeEnumeration) << "},\n";
    else
        out << "  \"null_samples\": null,\n";
    if (r.crossValidations > 0)
        out << "  \"cross_validation\": {\"samples\": " << r.crossValidations
            << ", \"left_out_a\": " << r.leftOutA << ", \"left_out_b\": " << r.leftOutB << "},\n";
    else
        out << "  \"cross_validation\": null,\n";
    out << "  \"cross_validation_state\": " << CrossValidationState(r) << ",\n";
    out << "  \"seeds\": [" << r.seeds[0] << ", " << r.seeds[1] << ", " << r.seeds[2] << ", "
        << r.seeds[3] << "],\n";
    out << "  \"stream\": " << (r.freshStream ? "\"fresh\"" : "\"continued\"") << ",\n";
    WriteLevels(out, r);
    out << "  \"output_files\": {\"report\": " << Quoted(r.report)
        << ", \"table\": " << Quoted(r.table) << ", \"record\": " << Quoted(r.record)
        << ", \"picture\": " << Quoted(r.picture)
        << ", \"progress\": " << (r.progress.empty() ? "null" : Quoted(r.progress)) << "},\n";
    out << "  \"sha256\": {\"report\": " << Quoted(r.reportSha256)
        << ", \"table\": " << Quoted(r.tableSha256) << ", \"picture\": " << Quoted(r.pictureSha256)
        << "},\n";
    out << "  \"wall_time_seconds\": " << Number(r.wallSeconds) << "\n";
    out << "}\n";
}
