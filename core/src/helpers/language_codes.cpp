/*
 * Swaps a retired language code for its preferred one by searching a table that is fixed at
 * compile time. The lookup depends on the order of that table, so its order and length are checked
 * during the build and not at run time.
 */
#include "language_codes.h"

#include <algorithm>
#include <array>
#include <utility>

namespace brivane {
namespace {

using CodePair = std::pair<std::string_view, std::string_view>;

// Deprecated language subtags of the IANA Language Subtag Registry (type
// "language", registry of 2019-02-27) mapped to their Preferred-Value.
// Kept sorted by the deprecated code so that a lookup is a binary search;
// the static_asserts below refuse a build where that order is broken.
constexpr std::array<CodePair, kDeprecatedLanguageCodeCount> kDeprecatedLanguageCodes{{
    {"aam", "aas"},
    {"adp", "dz"},
    {"aue", "ktz"},
    {"ayx", "nun"},
    {"bgm", "bcg"},
    {"bjd", "drl"},
    {"ccq", "rki"},
    {"cjr", "mom"},
    {"cka", "cmr"},
    {"cmk", "xch"},
    {"coy", "pij"},
    {"cqu", "quh"},
    {"drh", "khk"},
    {"drw", "prs"},
    {"gav", "dev"},
    {"gfx", "vaj"},
    {"ggn", "gvr"},
    {"gti", "nyc"},
    {"guv", "duz"},
    {"hrr", "jal"},
    {"ibi", "opa"},
    {"ilw", "gal"},
    {"in", "id"},
    {"iw", "he"},
    {"jeg", "oyb"},
    {"ji", "yi"},
    {"jw", "jv"},
    {"kgc", "tdf"},
    {"kgh", "kml"},
    {"koj", "kwv"},
    {"krm", "bmf"},
    {"ktr", "dtp"},
    {"kvs", "gdj"},
    {"kwq", "yam"},
    {"kxe", "tvd"},
    {"kzj", "dtp"},
    {"kzt", "dtp"},
    {"lii", "raq"},
    {"lmm", "rmx"},
    {"meg", "cir"},
    {"mo", "ro"},
    {"mst", "mry"},
    {"mwj", "vaj"},
    {"myt", "mry"},
    {"nad", "xny"},
    {"ncp", "kdz"},
    {"nnx", "ngv"},
    {"nts", "pij"},
    {"oun", "vaj"},
    {"pcr", "adx"},
    {"pmc", "huw"},
    {"pmu", "phr"},
    {"ppa", "bfy"},
    {"ppr", "lcq"},
    {"pry", "prt"},
    {"puz", "pub"},
    {"sca", "hle"},
    {"skk", "oyb"},
    {"tdu", "dtp"},
    {"thc", "tpo"},
    {"thx", "oyb"},
    {"tie", "ras"},
    {"tkk", "twm"},
    {"tlw", "weo"},
    {"tmp", "tyj"},
    {"tne", "kak"},
    {"tnf", "prs"},
    {"tsf", "taj"},
    {"uok", "ema"},
    {"xba", "cax"},
    {"xia", "acn"},
    {"xkh", "waw"},
    {"xsj", "suj"},
    {"ybd", "rki"},
    {"yma", "lrr"},
    {"ymt", "mtm"},
    {"yos", "zom"},
    {"yuu", "yug"},
}};

// Searches for a neighbouring pair whose first key is not smaller than the second; finding none
// proves the order. Equal neighbours count as a hit too, so a second "iw" row would stop the
// build.
constexpr bool strictlyAscending(const auto &table)
{
    return std::ranges::adjacent_find(table, [](const CodePair &a, const CodePair &b) {
               return !(a.first < b.first);
           }) == table.end();
}

// The array takes its length from the header's constant, so this pins that constant. A missing row
// would leave an empty pair at the end, which the order check rejects because "" does not sort
// after "yuu".
static_assert(kDeprecatedLanguageCodes.size() == 78);
static_assert(strictlyAscending(kDeprecatedLanguageCodes),
              "deprecated language codes must be sorted and unique for the binary search");

} // namespace

std::string canonicalLanguageCode(std::string_view code)
{
    // Finds the first key not below the code, which need not be equal to it: "ix" lands on "jeg"
    // and "zz" on the end. Hence both tests below, with the end test first.
    const auto it = std::ranges::lower_bound(kDeprecatedLanguageCodes, code, {}, &CodePair::first);
    if (it != kDeprecatedLanguageCodes.end() && it->first == code)
        return std::string(it->second);
    return std::string(code);
}

} // namespace brivane
