// The tidy results table: column names in snake case, the group names and levels made part of
// them; nothing padded, no marks.
#include "XResultsTable.h"

#include <string>
#include <vector>

namespace {
// Letters and digits stay, every other run of characters becomes one '_', so that a group name
// such as "Tumour (grade 3)" gives the column mean_tumour_grade_3.
std::string SnakeCase(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool keep = upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (keep)
            out += upper ? static_cast<char>(c - 'A' + 'a') : c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}

// Tabs and line ends inside a gene name would break the row; they cannot come from a data file
// (they separate its fields), but a name set by a program could hold them.
std::string Field(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

// Column names must differ for R and pandas to keep every column as it is named: a name met
// before gets "_2", "_3" and so on (the default levels list 0.025 twice).
std::vector<std::string> Unique(const std::vector<std::string>& names) {
    std::vector<std::string> out = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        int seen = 1;
        for (std::size_t j = 0; j < i; ++j)
            if (names[j] == names[i]) ++seen;
        if (seen > 1) out[i] += "_" + std::to_string(seen);
    }
    return out;
}

void WriteHeader(std::ostream& out, const CXJobResults& r) {
    const std::string a = SnakeCase(r.groupA);
    const std::string b = SnakeCase(r.groupB);
    std::vector<std::string> names = {"rank", "index", "gene",
                                      "mean_" + (a.empty() ? std::string("a") : a),
                                      "mean_" + (b.empty() ? std::string("b") : b)};
    // The groups after the second of a design of several groups follow group B's mean.
    for (const std::string& group : r.moreGroups)
        names.push_back("mean_" + SnakeCase(group));
    for (const char* name : {"log2_fold_change", "statistic", "signed_statistic", "raw_p", "adj_p",
                             "holm", "bh", "by"})
        names.emplace_back(name);
    if (r.HasNullSamples()) {
        names.push_back("count");
        names.push_back("null_samples");
    }
    if (r.crossValidated)
        for (const std::string& level : r.levels) {
            names.push_back("rejects_" + Field(level));
            names.push_back("share_" + Field(level));
        }
    names = Unique(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        out << (i > 0 ? "\t" : "") << names[i];
    out << '\n';
}
} // namespace

void WriteResultsTable(std::ostream& out, const CXJobResults& r) {
    WriteHeader(out, r);
    for (const CXGeneResult& g : r.rows) {
        out << g.rank << '\t' << g.index << '\t' << Field(g.gene) << '\t' << PlainNumber(g.meanA)
            << '\t' << PlainNumber(g.meanB);
        for (const double mean : g.moreMeans)
            out << '\t' << PlainNumber(mean);
        out << '\t' << PlainNumber(g.log2FoldChange) << '\t' << PlainNumber(g.statistic) << '\t'
            << PlainNumber(g.signedStatistic) << '\t' << PlainNumber(g.rawP) << '\t'
            << PlainNumber(g.adjP) << '\t' << PlainNumber(g.holm) << '\t' << PlainNumber(g.bh)
            << '\t' << PlainNumber(g.by);
        if (r.HasNullSamples()) out << '\t' << g.count << '\t' << r.nullSamples;
        if (r.crossValidated)
            for (const int rejects : g.rejects)
                out << '\t' << rejects << '\t'
                    << PlainNumber(static_cast<double>(rejects) / r.crossValidations);
        out << '\n';
    }
}
