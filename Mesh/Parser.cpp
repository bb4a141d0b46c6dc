/*
 * Splits an attribute text into tokens when the parser is built, by moving the cursor m_pc over
 * the parser's own copy of the text. A key ended by a blank or by the end of the text becomes a
 * token with no value. A key followed by = becomes a key/value token whose value is its
 * parenthesised value. The parser owns the tokens and deletes them when it is destroyed.
 * getTraitValue does not use the parser: it looks up one key's value directly in the text.
 */
#include "Mesh/Parser.h"

namespace Teskel {

CParser::CParser(const std::string& text) : m_line(text) {
  // The copy stops at an embedded NUL, as the text of a file line would.
  m_line.resize(std::string(m_line.c_str()).size());
  // m_pc points into m_line, so m_line must not be changed while the loop runs.
  m_pc = m_line.c_str();
  while (true) {
    skip_blank();
    if (end()) break;

    m_key.clear();
    while (!end() && *m_pc != '=' && *m_pc != ' ') m_key += next_char();

    CToken* token = nullptr;
    if (end()) {
      token = new CToken;
      token->m_key = m_key;
    } else if (*m_pc == ' ') {
      skip_blank();
      token = new CToken;
      token->m_key = m_key;
    } else {
      next_char();  // '='
      // A text ending in "a=" stops parsing, and no token is made for that key.
      if (end()) break;
      while (!end() && *m_pc != '(') next_char();
      if (end()) break;
      m_value.clear();
      m_value += next_char();  // '('
      // The value runs up to and including the first ')', or to the end of the text if none is
      // found.
      while (!end()) {
        char c = next_char();
        m_value += c;
        if (c == ')') break;
      }
      token = new CToken;
      token->m_key = m_key;
      token->m_value = m_value;
    }
    m_tokens.push_back(token);
  }
}

CParser::~CParser() {
  for (CToken* t : m_tokens) delete t;
  m_tokens.clear();
}

std::string getTraitValue(const std::string& text, const std::string& key) {
  std::string::size_type pos;
  if (text.compare(0, key.size() + 2, key + "=(") == 0) {
    pos = 0;
  } else {
    // The leading blank means "tuv=(" is not taken for the key uv. For "a uv=(1 2)": pos=1,
    // open=5, close=9, and the result is "1 2".
    pos = text.find(" " + key + "=(");
    if (pos == std::string::npos) return std::string();
  }
  std::string::size_type open = text.find('(', pos);
  std::string::size_type close = text.find(')', open + 1);
  if (close == std::string::npos) return text.substr(open + 1);
  return text.substr(open + 1, close - open - 1);
}

}  // namespace Teskel
