/*
 * Checks the text parsing in Core: how Parser splits a trait string into key/value tokens, how
 * Trait reads, inserts and replaces a named trait inside such a string, and how
 * string_token_iterator splits text at given separator characters. Each expected result pins a
 * tokenizing rule, so a change that moves one of them fails here first.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/Parser.h"
#include "Core/Trait.h"
#include "Core/string_token_iterator.h"

using namespace Teskel;

namespace {

// Runs Parser on s and walks its token list with ListIterator, copying each token's key and value
// in order into pairs that can be compared directly against a Tokens literal.
std::vector<std::pair<std::string, std::string>> tokens(const std::string& s) {
    Parser p(s);
    std::vector<std::pair<std::string, std::string>> out;
    for (ListIterator<Token> it(p.m_tokens); !it.end(); ++it) out.push_back({(*it)->m_key, (*it)->m_value});
    return out;
}

using Tokens = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(Parser, Tokens) {
    EXPECT_EQ(tokens("sharp uv=(0.5 0.25)  w=(1.5)"),
              (Tokens{{"sharp", ""}, {"uv", "(0.5 0.25)"}, {"w", "(1.5)"}}));
    EXPECT_EQ(tokens("a=(1)b=(2)"), (Tokens{{"a", "(1)"}, {"b", "(2)"}}));
    // A space before '=' ends the key, so the parenthesized value becomes its own token with an
    // empty key.
    EXPECT_EQ(tokens("k =(3)"), (Tokens{{"k", ""}, {"", "(3)"}}));
    // A key followed by '=' and nothing else produces no token at all, not even one for "k".
    EXPECT_EQ(tokens("k="), Tokens{});
    // An unclosed parenthesis does not fail; the value runs to the end of the input.
    EXPECT_EQ(tokens("k=(3"), (Tokens{{"k", "(3"}}));
    // Parentheses do not nest: the value stops at the first ')', and the leftover "z)" becomes a
    // key with no value.
    EXPECT_EQ(tokens("a=(x(y)z)"), (Tokens{{"a", "(x(y)"}, {"z)", ""}}));
    EXPECT_EQ(tokens("  "), Tokens{});
    std::string longValue(3000, '7');
    // A 3000-character value must come back whole, so the token buffer has no fixed limit below
    // that size.
    EXPECT_EQ(tokens("big=(" + longValue + ") x"), (Tokens{{"big", "(" + longValue + ")"}, {"x", ""}}));
}

TEST(AttributeString, GetTraitValue) {
    struct {
        const char* str;
        const char* value;
    } cases[] = {{"duv=(1 2)", ""}, {"duv=(1 2) uv=(3 4)", "3 4"}, {"uv=(3 4", "3 4"},
                 {"sharp uv=(1 2)", "1 2"}, {"uv =(1)", ""}, {"", ""}};
    // getTraitValue returns the text inside the parentheses; "duv" must not match "uv", an
    // unclosed value still yields its text, and a space before '=' or an empty string gives "".
    for (auto& c : cases) EXPECT_EQ(Trait::getTraitValue(c.str, "uv"), c.value) << c.str;
}

TEST(AttributeString, UpdateTraitString) {
    struct {
        const char* before;
        const char* after;
    } cases[] = {{"", "uv=(5 6)"},
                 {"sharp", "uv=(5 6) sharp"},
                 {"sharp uv=(1 2) w=(3)", "sharp uv=(5 6) w=(3)"},
                 {"duv=(1 2)", "uv=(5 6) duv=(1 2)"}};
    for (auto& c : cases) {
        std::string s = c.before;
        // When the key is absent the new trait goes in front of the existing text; when it is
        // present only its value changes in place.
        Trait::updateTraitString(s, "uv", "5 6");
        EXPECT_EQ(s, c.after);
    }
    // A present key with no closing parenthesis prints this exact error and leaves the string
    // untouched.
    std::string broken = "uv=(1 2";
    testing::internal::CaptureStderr();
    Trait::updateTraitString(broken, "uv", "5 6");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Trait string missing parenthesis: uv=(1 2\n");
    EXPECT_EQ(broken, "uv=(1 2");
}

TEST(AttributeString, UvAndConformal) {
    std::string s;
    // The value is written with six significant digits (0.1234567 becomes 0.123457) and the z
    // coordinate is dropped.
    Trait::updateUV(s, Point(0.1234567, 2, 9));
    EXPECT_EQ(s, "uv=(0.123457 2)");
    // getUV also takes the value of a duv trait and fills z with 0; with neither trait present it
    // throws std::out_of_range.
    EXPECT_EQ(Trait::getUV("duv=(1 2)"), Point(1, 2, 0));
    EXPECT_EQ(Trait::getUV("a uv=(1e-3 -2.5)"), Point(0.001, -2.5, 0));
    EXPECT_THROW(Trait::getUV("sharp"), std::out_of_range);
    EXPECT_EQ(Trait::getConformal("conformal=(1 2 3) x"), Point(1, 2, 3));
    EXPECT_THROW(Trait::getConformal("uv=(1 2)"), std::out_of_range);
}

TEST(StringTokenIterator, SplitsAtSeparators) {
    std::string text = "  Face 7\t1  2\n3 ";
    std::vector<std::string> out;
    // Only space and newline separate here, so the tab stays inside "7\t1"; leading, trailing and
    // repeated separators give no empty tokens.
    for (string_token_iterator it(text, " \n"); it != string_token_iterator(); ++it) out.push_back(*it);
    EXPECT_EQ(out, (std::vector<std::string>{"Face", "7\t1", "2", "3"}));
    std::string last = "a b";
    // Built with no separator list, the iterator still splits "a b" into two tokens; after the
    // last one, end() is true.
    string_token_iterator it(last);
    ++it;
    EXPECT_EQ(*it, "b");
    ++it;
    EXPECT_TRUE(it.end());
}
