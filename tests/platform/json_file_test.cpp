// Reading JSON: what the reader takes must be exactly what the library's own parser makes of
// the text, and whatever it does not take is still refused, with the place of the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/data/json_file.h"

namespace {

std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// Compares type by type: 1 and 1.0, or 1u and 1, are different values to the readers.
void expectSame(const nlohmann::json& got, const nlohmann::json& want, const std::string& text) {
    ASSERT_EQ(got.type(), want.type()) << text;
    if (got.is_object()) {
        ASSERT_EQ(got.size(), want.size()) << text;
        for (auto it = want.begin(); it != want.end(); ++it) {
            ASSERT_TRUE(got.contains(it.key())) << text << ": " << it.key();
            expectSame(got[it.key()], it.value(), text);
        }
    } else if (got.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << text;
        for (size_t i = 0; i < want.size(); ++i) expectSame(got[i], want[i], text);
    } else if (got.is_number_float()) {
        // Bit for bit: -0.0 against 0.0, the last digit of a long fraction.
        EXPECT_EQ(std::signbit(got.get<double>()), std::signbit(want.get<double>())) << text;
        EXPECT_EQ(got.get<double>(), want.get<double>()) << text;
    } else {
        EXPECT_EQ(got, want) << text;
    }
}

TEST(JsonFile, ReadsWhatTheLibraryReadsValueForValue) {
    const char* texts[] = {
        "0", "-0", "-0.0", "0.0", "1.5e3", "1E-2", "-12.25e+2", "18446744073709551615", "-9223372036854775808",
        "9223372036854775808", "0.1", "3.141592653589793238462643383279", "4.9e-324", "1.7976931348623157e308",
        R"("")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("élan 汉字 🙂")", R"("\u00e9\ud83d\ude42")", " \t\r\n{ } ", "[]",
        R"({"b": [1, 2.5, "x", true, false, null, {"c": {}}], "a": -3})", "\xef\xbb\xbf{\"bom\": 1}",
    };
    for (const char* text : texts) {
        nlohmann::json got;
        plat::JsonFault fault;
        ASSERT_TRUE(plat::parseJson(text, got, fault)) << text << ": " << fault.what;
        expectSame(got, nlohmann::json::parse(text), text);
    }
    // Every file the game ships is read as the library reads it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AT_ASSETS_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        nlohmann::json got;
        plat::JsonFault fault;
        ASSERT_TRUE(plat::parseJson(ss.str(), got, fault)) << entry.path() << ": " << fault.what;
        expectSame(got, nlohmann::json::parse(ss.str()), entry.path().string());
    }
}

TEST(JsonFile, RefusesWhatIsNotJsonOrPastItsLimitsAtThePlace) {
    struct Case {
        std::string text, where;
    };
    const Case cases[] = {
        {"", "line 1, column 1"},
        {"{\"a\": 1} x", "line 1, column 10"},
        {"[1, 2,]", "line 1, column 7"},
        {"{\"a\" 1}", "line 1, column 6"},
        {"01", "line 1, column 2"},
        {"1.", "line 1, column 3"},
        {"-", "line 1, column 2"},
        {"tru", "line 1, column 4"},
        {"\"tab\there\"", "line 1, column 5"},
        {"\"\\x\"", "line 1, column 3"},
        {"\"\xc0\xaf\"", "line 1, column 2"},       // an overlong slash
        {"\"\xed\xa0\x80\"", "line 1, column 3"},   // a surrogate written out
        {"\"\xf4\x90\x80\x80\"", "line 1, column 3"},  // past U+10FFFF
        {"\"\xe2\x82\"", "line 1, column 4"},       // cut short
        {"{\"a\": 1,\n \"a\": 2}", "line 2, column 2"},
        {"[1e400]", "line 1, column 2"},
        {"[-9223372036854775809]", "line 1, column 2"},
        {"[18446744073709551616]", "line 1, column 2"},
        {nested(65), "line 1, column 65"},
    };
    for (const Case& c : cases) {
        nlohmann::json got;
        plat::JsonFault fault;
        EXPECT_FALSE(plat::parseJson(c.text, got, fault)) << c.text;
        EXPECT_EQ(fault.place().substr(0, c.where.size()), c.where) << c.text << ": " << fault.what;
    }
    nlohmann::json deepest;
    plat::JsonFault fault;
    EXPECT_TRUE(plat::parseJson(nested(64), deepest, fault)) << fault.what;
}

}  // namespace
