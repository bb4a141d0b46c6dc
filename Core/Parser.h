#ifndef TESKEL_CORE_PARSER_H
#define TESKEL_CORE_PARSER_H

#include <string>

#include "Core/SList.h"

namespace Teskel {

// One token of an attribute string: a bare key (empty value) or a key with
// its value, parentheses kept: "uv" and "(0.5 0.25)".
class Token {
public:
    std::string m_key;
    std::string m_value;
};

// Splits an attribute string into its tokens, in string order. Blanks alone
// separate tokens; a value runs from "(" to the first ")" (no nesting).
class Parser {
public:
    explicit Parser(const std::string& str);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    List<Token>& tokens() { return m_tokens; }

    List<Token> m_tokens;

private:
    char next_char() { return m_line[m_cursor++]; }
    void skip_blank() {
        while (m_cursor < m_line.size() && m_line[m_cursor] == ' ') ++m_cursor;
    }
    bool end() const { return m_cursor >= m_line.size(); }

    std::string m_line;
    size_t m_cursor;
};

}  // namespace Teskel

#endif
