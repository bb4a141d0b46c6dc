/*
 * Implements teardown of trait lists, lookup and update in blank-separated attribute strings of
 * the form key or key=(values), and a Parser that splits such a string into tokens. findKey finds
 * a key's token, getTraitValue reads the text between its parentheses, and updateTraitString
 * rewrites that text or puts a new token in front. The UV and conformal helpers format or scan
 * numbers over these strings. The Parser walks the string once with a cursor and appends heap
 * Tokens, which its destructor frees.
 */
#include "Core/Trait.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "Core/Parser.h"

namespace Teskel {

// Recurses to the tail before deleting, so a list of n traits takes n stack frames, and each level
// nulls its own link.
void Trait::clear(Trait*& head) {
    if (!head) return;
    clear(head->m_next);
    delete head;
    head = nullptr;
}

namespace {

// Where key's "key=(" token starts in str: at position 0, or after a blank.
// A key that only ends a longer key, or lacks "=(" right after it, is absent.
size_t findKey(const std::string& str, const std::string& key) {
    const std::string probe = key + "=(";
    if (str.compare(0, probe.size(), probe) == 0) return 0;
    size_t p = str.find(" " + probe);
    return p == std::string::npos ? p : p + 1;
}

}  // namespace

// For str "a=(1) uv=(0.5 2)" and key "uv", findKey gives 6, open is 9 and close is 15, so the
// result is "0.5 2". Without a closing ')', everything after '(' comes back.
std::string Trait::getTraitValue(std::string& str, std::string& key) {
    size_t at = findKey(str, key);
    if (at == std::string::npos) return std::string();
    size_t open = str.find('(', at);
    size_t close = str.find(')', open);
    if (close == std::string::npos) return str.substr(open + 1);
    return str.substr(open + 1, close - open - 1);
}

std::string Trait::getTraitValue(const std::string& str, const char* key) {
    std::string s(str), k(key);
    return getTraitValue(s, k);
}

// Updating "uv" in "a=(1)" gives "uv=(value) a=(1)". An existing token without ')' is reported on
// stderr and left unchanged.
void Trait::updateTraitString(std::string& str, std::string& key, std::string& value) {
    size_t at = findKey(str, key);
    if (at == std::string::npos) {
        if (str.empty())
            str = key + "=(" + value + ")";
        else
            str = key + "=(" + value + ") " + str;
        return;
    }
    size_t open = str.find('(', at);
    size_t close = str.find(')', open);
    if (close == std::string::npos) {
        std::cerr << "ERROR: Trait string missing parenthesis: " << str << std::endl;
        return;
    }
    str.replace(open + 1, close - open - 1, value);
}

void Trait::updateTraitString(std::string& str, const char* key, const std::string& value) {
    std::string k(key), v(value);
    updateTraitString(str, k, v);
}

Point Trait::getUV(std::string str) {
    // This is a plain substring search, not findKey, and numbers that sscanf cannot read stay 0.
    size_t at = str.find("uv=");
    if (at == std::string::npos) throw std::out_of_range("no uv in attribute string");
    double u = 0, v = 0;
    std::sscanf(str.c_str() + at, "uv=(%lf %lf", &u, &v);
    return Point(u, v, 0);
}

void Trait::updateUV(std::string& str, Point p) {
    char buf[64];
    // %g keeps six significant digits, so 0.1234567 is stored as 0.123457.
    std::snprintf(buf, sizeof buf, "%g %g", p[0], p[1]);
    updateTraitString(str, "uv", std::string(buf));
}

Point Trait::getConformal(std::string str) {
    size_t at = str.find("conformal");
    if (at == std::string::npos) throw std::out_of_range("no conformal in attribute string");
    double a = 0, b = 0, c = 0;
    // When the first "conformal" is not followed by "=(", nothing is scanned and (0, 0, 0) is
    // returned.
    std::sscanf(str.c_str() + at, "conformal=(%lf %lf %lf", &a, &b, &c);
    return Point(a, b, c);
}

// "a b=(1 2) c" yields the tokens a, b with value "(1 2)", and c. A value keeps its parentheses
// and runs to the first ')' or the end. Any text between '=' and the next '(' is skipped.
Parser::Parser(const std::string& str) : m_line(str), m_cursor(0) {
    for (;;) {
        skip_blank();
        if (end()) break;
        Token* tok = new Token;
        while (!end() && m_line[m_cursor] != ' ' && m_line[m_cursor] != '=')
            tok->m_key += next_char();
        if (end() || m_line[m_cursor] == ' ') {
            m_tokens.Append(tok);  // a bare key
            continue;
        }
        next_char();  // '='
        size_t open = m_line.find('(', m_cursor);
        if (end() || open == std::string::npos) {
            // "k=" with no value to follow ends the parse.
            delete tok;
            break;
        }
        m_cursor = open + 1;
        tok->m_value = "(";
        while (!end()) {
            char c = next_char();
            tok->m_value += c;
            if (c == ')') break;
        }
        m_tokens.Append(tok);
    }
}

Parser::~Parser() {
    // Only the Token objects are deleted here; the list nodes belong to m_tokens.
    for (ListNode<Token>* n = m_tokens.head(); n; n = n->next()) delete n->data();
}

}  // namespace Teskel
