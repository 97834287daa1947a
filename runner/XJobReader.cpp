// CXJobReader: the readers of the job lines. Each splits the value of its line at spaces and
// commas into tokens.
#include "XJobReader.h"

#include "XConsole.h"
#include "XException.h"
#include "XExpressionMatrix.h"
#include "XStringTokenizer.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {
std::vector<CXString> Tokens(const CXString& value) {
    CXStringTokenizer tokenizer(value, " ,");
    std::vector<CXString> tokens;
    tokens.reserve(static_cast<std::size_t>(tokenizer.CountTokens()));
    while (tokenizer.CountTokens() > 0)
        tokens.push_back(tokenizer.GetNextToken());
    return tokens;
}

bool IsComment(const CXString& token) {
    return token.GetLength() >= 2 && token[0] == '/' && token[1] == '/';
}

// Token i (0-based) when it is present and not the start of a comment.
const CXString* Setting(const std::vector<CXString>& tokens, std::size_t i) {
    if (i >= tokens.size() || IsComment(tokens[i])) return nullptr;
    return &tokens[i];
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool BeginsWithNoCase(const CXString& text, const char* prefix) {
    int i = 0;
    for (; prefix[i] != 0; ++i)
        if (i >= text.GetLength() || Upper(text[i]) != prefix[i]) return false;
    return true;
}

// A number as atoi reads it (a text that is not a number reads as 0), refused when it does
// not fit an int: atoi would hand on an arbitrary value, such as a negative count or one that
// runs for ever.
int Number(const CXString& token) {
    int value = 0;
    if (!AtoiInRange(token, value))
        throw CXException((CXString("CXOmbrel::Number out of range: ") + token).GetPChar());
    return value;
}

// A count or seed: digits only, after an optional sign. Reading the leading digits alone would
// turn '1e9' permutations into 1 and report every gene at p = 0.
int Count(const CXString& token) {
    const int first = token.GetLength() > 0 && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    bool digits = first < token.GetLength();
    for (int i = first; i < token.GetLength(); ++i)
        digits = digits && IsDigit(token[i]);
    if (!digits) throw CXException((CXString("CXOmbrel::Not a whole number: ") + token).GetPChar());
    return Number(token);
}

// The power of the Lp test: a second token that is a number, else one digit of the first ('L3'),
// else 1, so that a word such as 'Lp test' names the test without a power. Beyond the largest
// power no design but one of 1 + 1 arrays (where every power gives the same test) keeps the exact
// sums within 64 bits, and the time grows with the power.
int LpPower(const CXString& method, const CXString* second, int maxPower) {
    const bool numbered =
        second && (IsDigit((*second)[0]) || (*second)[0] == '-' || (*second)[0] == '+');
    CXString word = numbered ? *second : CXString("1");
    if (!numbered && method.GetLength() >= 2 && IsDigit(method[1])) word = CXString(method[1], 1);
    const int power = Count(word);
    if (power < 1 || power > maxPower)
        throw CXException((CXString("CXOmbrel::The power of the Lp test lies between 1 and ") +
                           CXString(std::to_string(maxPower).c_str()) + ": " + word)
                              .GetPChar());
    return power;
}

// An output title is one relative path without spaces: the words after a space would be lost,
// and a title beginning with '/' cannot be told from a comment.
void CheckTitleWord(const CXString& word, const CXString* earlier) {
    if (earlier)
        throw CXException((CXString("CXOmbrel::The output title must be one word without "
                                    "spaces: ") +
                           *earlier + " " + word)
                              .GetPChar());
    if (word[0] == '/')
        throw CXException(
            (CXString("CXOmbrel::The output title must not begin with '/': ") + word).GetPChar());
}
} // namespace

// Genes with a value of 0 or less, which has no logarithm.
int GenesWithoutLog2(const CXMicroArray& data) {
    int genes = 0;
    for (int g = 1; g <= data.GetGenes(); ++g)
        for (int s = 1; s <= data.GetSlides(); ++s)
            if (!(data.Expression(g, s) > 0)) {
                ++genes;
                break;
            }
    return genes;
}

// A FWER level is a share of the family: a text that is not wholly a number in (0, 1] would
// star genes at a level that means nothing ('5%' read as 5).
void CheckLevel(const CXString& level) {
    double value = 0;
    if (!AtofWhole(level, value) || !(value > 0 && value <= 1))
        throw CXException(
            (CXString("CXOmbrel::FWER levels lie between 0 and 1: ") + level).GetPChar());
}

// The share of cross-validation samples for a '+' mark: a text that is not wholly a number in
// [0, 1] would mark every rejected gene ('abc' read as 0) or none.
void CheckShare(const CXString& share) {
    double value = 0;
    if (!AtofWhole(share, value) || !(value >= 0 && value <= 1))
        throw CXException(
            (CXString("CXOmbrel::Cross-validation shares lie between 0 and 1: ") + share)
                .GetPChar());
}

bool OpenForReading(std::ifstream& in, const CXString& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name.GetPChar(), error)) return false;
    in.open(name.GetPChar(), std::ios::binary);
    return in.is_open();
}

CXJobReader::CXJobReader(CXJobSettings& settings, CXMicroArray& data, WarningSink warn)
    : settings(settings), data(data), sink(std::move(warn)) {}

void CXJobReader::Tell(const std::string& text) const {
    if (!text.empty()) sink(text);
}

// The first character of a job line's key, which selects its reader: the first word of the
// text before the first ':' or '=', cut at spaces; 0 when the key holds no word.
char CXJobReader::EntryOf(const CXString& line, CXString& value) {
    CXStringTokenizer pieces(line, ":=\r\n");
    const CXString key = pieces.GetNextToken();
    value = pieces.GetNextToken();
    CXStringTokenizer words(key, ' ');
    const CXString word = words.GetNextToken();
    return word.GetLength() == 0 ? 0 : word[0];
}

// Lines that select nothing are comments.
void CXJobReader::ReadLine(const CXString& line, CXJobMarks& marks) {
    CXString value;
    const char key = EntryOf(line, value);
    switch (key) {
    case ';':
        marks.closed = true;
        return;
    case 'A':
    case 'a':
    case 'M':
    case 'm':
        ReadMultipleMethod(value);
        marks.procedure = true;
        break;
    case 'C':
    case 'c':
        ReadCrossVs(value);
        break;
    case 'D':
    case 'd':
    case 'F':
    case 'f':
        ReadData(value);
        marks.data = true;
        break;
    case 'G':
    case 'g':
    case 'I':
    case 'i':
    case 'U':
    case 'u':
        // Not a keyword of its own: a job without a matrix reads such a line as the comment it
        // always was.
        ReadMatrixLine(key, value);
        return;
    case 'N':
    case 'n':
        ReadNullSamples(value);
        marks.nullSamples = true;
        break;
    case 'O':
    case 'o':
    case 'R':
    case 'r':
        ReadReports(value);
        break;
    case 'P':
    case 'p':
        ReadPermutations(value);
        marks.nullSamples = true;
        break;
    case 'S':
    case 's':
        ReadRNGSeeds(value);
        break;
    case 'T':
    case 't':
        ReadTestMethod(value);
        marks.test = true;
        break;
    default:
        return;
    }
    marks.keyword = true;
}

void CXJobReader::ReadData(const CXString& value) {
    const std::vector<CXString> tokens = Tokens(value);
    if (tokens.empty()) throw CXException("CXOmbrel::No data file!");
    if (BeginsWithNoCase(tokens[0], "PREV")) {
        if (settings.dataTitle == "NoData") throw CXException("CXOmbrel::No data file!");
        return;
    }
    const CXString title = tokens[0];
    int onLogScale = 1;
    if (const CXString* scale = Setting(tokens, 1); scale && Upper((*scale)[0]) != 'L')
        onLogScale = 0;

    const CXString fileName = title + ".marr";
    std::ifstream in;
    if (!OpenForReading(in, fileName)) {
        // A data file of that title wins, so that every title that read before reads alike.
        std::ifstream matrix;
        if (!CXExpressionMatrix::IsMatrixFile(title.GetPChar()) || !OpenForReading(matrix, title))
            throw CXException(
                (CXString("CXOmbrel::Non-existing data file: ") + fileName).GetPChar());
        settings.pendingMatrix = title;
        settings.pendingLogScale = onLogScale;
        return;
    }
    settings.pendingMatrix = CXString();

    // The data set in memory, its title and counts stay as they are until the new file has
    // been read whole and accepted. A two-field header keeps the group names in force.
    CXMicroArray fresh(0, 0, 0);
    fresh.SetGroupNames(data.GetName_A(), data.GetName_B());
    in >> fresh;
    if (fresh.GetSlides_A() < 1 || fresh.GetSlides_B() < 1)
        throw CXException("CXOmbrel::Both groups need at least one array.");
    if (!onLogScale) {
        Tell(CXConsole::UndefinedLogWarning(fileName, GenesWithoutLog2(fresh)));
        fresh.ToLog2Expressions();
    }

    data.SwapWith(fresh);
    settings.dataTitle = title;
    settings.dataFileName = fileName;
    settings.sampleUse.reset();
    settings.logScale = onLogScale;
}

namespace {
// The alternative among the words after the test's: "upper" or "lower" as a whole word, any
// case; two-sided without one. Words before a comment only.
ESide SideOf(const std::vector<CXString>& tokens) {
    for (std::size_t i = 1; i < tokens.size() && !IsComment(tokens[i]); ++i) {
        const CXString& word = tokens[i];
        if (word.GetLength() != 5) continue;
        if (BeginsWithNoCase(word, "UPPER")) return ESide::Upper;
        if (BeginsWithNoCase(word, "LOWER")) return ESide::Lower;
    }
    return ESide::TwoSided;
}

} // namespace

void CXJobReader::ReadTestMethod(const CXString& value) {
    const std::vector<CXString> tokens = Tokens(value);
    if (tokens.empty()) throw CXException("CXOmbrel::Wrong test method!");
    const CXString& method = tokens[0];
    const CXString* second = Setting(tokens, 1);
    const CXTestKind* row = TestKindByLetter(method[0]);
    if (!row) throw CXException("CXOmbrel::Wrong test method!");
    // The kind holds even when its power is refused: a later job that names no test reports
    // its own faults against it.
    settings.testKind = row;
    settings.side = SideOf(tokens);
    if (row->TakesPower()) settings.power = LpPower(method, second, row->maxPower);
    if (!row->Takes(settings.side))
        throw CXException(("CXOmbrel::" + row->SideRefusal(settings.side, settings.power)).c_str());
    if (second && Upper((*second)[0]) == 'N') settings.testKind = &TestKindOf(row->normalized);
    Tell(CXConsole::TestWordWarning(method, *settings.testKind, settings.power));
}

void CXJobReader::ReadMultipleMethod(const CXString& value) {
    const std::vector<CXString> tokens = Tokens(value);
    const CXProcedureKind* row = tokens.empty() ? nullptr : ProcedureKindByLetter(tokens[0][0]);
    if (!row) throw CXException("CXOmbrel::Wrong adjustment or multiple testing procedure!");
    settings.procedure = row->kind;
    Tell(CXConsole::ProcedureWordWarning(tokens[0], *row));
    const CXString* how = Setting(tokens, 1);
    settings.pValues =
        how && BeginsWithNoCase(*how, "ES") ? EPValues::kEstimated : EPValues::kExact;
}

// 'all' asks for every split of the arrays once instead of random null samples; the count is
// known once the data set and the arrays left out are.
int CXJobReader::NullSampleCount(const std::vector<CXString>& tokens) {
    settings.enumerate =
        !tokens.empty() && tokens[0].GetLength() == 3 && BeginsWithNoCase(tokens[0], "ALL");
    if (settings.enumerate) return 0;
    return tokens.empty() ? 0 : Count(tokens[0]);
}

void CXJobReader::ReadNullSamples(const CXString& value) {
    Tell(CXConsole::SeparatorWarning("null samples", value));
    const std::vector<CXString> tokens = Tokens(value);
    settings.nullSamples = NullSampleCount(tokens);
    settings.bootstrap = false;
    if (const CXString* how = Setting(tokens, 1); how && Upper((*how)[0]) == 'R')
        settings.bootstrap = true;
}

void CXJobReader::ReadPermutations(const CXString& value) {
    Tell(CXConsole::SeparatorWarning("permutations", value));
    const std::vector<CXString> tokens = Tokens(value);
    settings.nullSamples = NullSampleCount(tokens);
    settings.bootstrap = false;
    // A digit follows only where commas split a count, which the warning above tells of.
    if (const CXString* word = Setting(tokens, 1); word && !IsDigit((*word)[0]))
        Tell(CXConsole::PermutationWordWarning(*word, tokens[0]));
}

void CXJobReader::ReadCrossVs(const CXString& value) {
    Tell(CXConsole::SeparatorWarning("cross-validation", value));
    const std::vector<CXString> tokens = Tokens(value);
    settings.crossValidations = tokens.empty() ? 0 : Count(tokens[0]);
    settings.kA = 1;
    settings.kB = 1;
    const CXString* both = Setting(tokens, 1);
    if (!both) return;
    settings.kA = settings.kB = Count(*both);
    if (const CXString* second = Setting(tokens, 2)) settings.kB = Count(*second);
}

// Up to four seeds; the word "fresh", anywhere on the line, starts the job from a fully reset
// stream instead of the one the jobs before it leave.
void CXJobReader::ReadRNGSeeds(const CXString& value) {
    const std::vector<CXString> tokens = Tokens(value);
    std::size_t given = 0;
    for (const CXString& token : tokens) {
        if (token.GetLength() == 5 && BeginsWithNoCase(token, "FRESH")) {
            settings.freshStream = true;
            continue;
        }
        if (IsComment(token) && given == 4) break;
        if (given < 4) settings.seeds[given++] = Count(token);
    }
}

// Tokens that begin with a digit are levels, each optionally followed by "/proportion"; the
// one other token is the output title, and a token beginning with "//" starts a comment.
void CXJobReader::ReadReports(const CXString& value) {
    const std::vector<CXString> tokens = Tokens(value);
    std::vector<const CXString*> levelTokens;
    const CXString* title = nullptr;
    for (const CXString& token : tokens) {
        if (IsComment(token)) break;
        if (IsDigit(token[0])) {
            levelTokens.push_back(&token);
            continue;
        }
        // Told before a second word fails the job: ".05 x" most likely lost a level's 0.
        if (!title) Tell(CXConsole::NumberTitleWarning(token));
        CheckTitleWord(token, title);
        title = &token;
    }
    if (levelTokens.size() > static_cast<std::size_t>(CXJobSettings::kMaxLevels))
        throw CXException("CXOmbrel::At most 100 FWER levels can be reported.");
    if (!levelTokens.empty()) {
        settings.levels = static_cast<int>(levelTokens.size());
        settings.fwerLevels.ReSetStrings(settings.levels);
        settings.proportions.ReSetStrings(settings.levels);
        for (int g = 1; g <= settings.levels; ++g) {
            CXStringTokenizer parts(*levelTokens[static_cast<std::size_t>(g - 1)], '/');
            settings.fwerLevels[g] = parts.GetNextToken();
            CheckLevel(settings.fwerLevels[g]);
            settings.proportions[g] =
                parts.CountTokens() > 0 ? parts.GetNextToken() : CXString("0.80");
            CheckShare(settings.proportions[g]);
        }
    }
    if (title) settings.outputTitle = *title;
}

void CXJobReader::ReadMatrixLine(char key, const CXString& value) {
    switch (Upper(key)) {
    case 'G':
        settings.matrixGroups = value;
        break;
    case 'I':
        settings.matrixGenes = value;
        break;
    default:
        settings.matrixMissing = value;
    }
}

namespace {
std::string Text(const CXString* token) {
    return token ? std::string(token->GetPChar()) : std::string();
}

// The title without its matrix extension, for the report names.
CXString MatrixTitle(const CXString& fileName) {
    const std::string name = fileName.GetPChar();
    return CXString(name.substr(0, name.rfind('.')).c_str());
}
} // namespace

// Reads the matrix named on the job's data file line with the job's Groups, Identifiers and
// Undefined values lines; like a data file, whole or not at all.
void CXJobReader::ReadPendingMatrix() {
    const CXString title = settings.pendingMatrix;
    settings.pendingMatrix = CXString();
    const std::vector<CXString> groups = Tokens(settings.matrixGroups);
    if (!Setting(groups, 0))
        throw CXException((CXString("CXOmbrel::The matrix ") + title +
                           " needs a line 'Groups: SHEET GROUP_A GROUP_B'.")
                              .GetPChar());
    CXMatrixOptions options;
    options.groupA = Text(Setting(groups, 1));
    options.groupB = Text(Setting(groups, 2));
    for (std::size_t g = 3; g < groups.size(); ++g)
        options.moreGroups.emplace_back(groups[g].GetPChar());
    // Paired and block designs take their pairs or blocks from the sheet's block column.
    options.byBlock = settings.testKind && settings.testKind->TakesBlocks();
    options.geneColumn = Text(Setting(Tokens(settings.matrixGenes), 0));
    const std::vector<CXString> missingWords = Tokens(settings.matrixMissing);
    if (const CXString* missing = Setting(missingWords, 0)) {
        options.dropMissing = BeginsWithNoCase(*missing, "DROP");
        if (!options.dropMissing && !BeginsWithNoCase(*missing, "REFUSE"))
            throw CXException(
                (CXString("CXOmbrel::Undefined values are dropped or refused, not ") + *missing)
                    .GetPChar());
    }
    const CXExpressionMatrix matrix =
        CXExpressionMatrix::ReadFiles(title.GetPChar(), groups[0].GetPChar(), options);
    CXMicroArray fresh = matrix.DataSet();
    if (!settings.pendingLogScale) fresh.ToLog2Expressions();

    data.SwapWith(fresh);
    settings.dataTitle = MatrixTitle(title);
    settings.dataFileName = title;
    settings.sampleUse = matrix.Use();
    settings.logScale = settings.pendingLogScale;
    if (matrix.Use().droppedGenes > 0)
        Tell("dropped " + std::to_string(matrix.Use().droppedGenes) + " of the genes of " +
             title.GetPChar() + " for missing values.");
}
