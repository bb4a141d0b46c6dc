#ifndef TESKEL_MESH_PARSER_H
#define TESKEL_MESH_PARSER_H

#include <list>
#include <string>

namespace Teskel {

// One token of an attribute text: a key alone (value empty) or a key with its
// value, parentheses included, as in uv=(0.5 0.25).
class CToken {
 public:
  std::string m_key;
  std::string m_value;
};

// Splits an attribute text into tokens at construction. Texts of any length
// are taken whole.
class CParser {
 public:
  explicit CParser(const std::string& text);
  ~CParser();
  CParser(const CParser&) = delete;
  CParser& operator=(const CParser&) = delete;

  std::list<CToken*>& tokens() { return m_tokens; }

  // Cursor over the copied text.
  bool end() const { return *m_pc == '\0'; }
  void skip_blank() {
    while (*m_pc == ' ') ++m_pc;
  }
  char next_char() { return *m_pc++; }

  std::list<CToken*> m_tokens;
  std::string m_line;
  std::string m_key;
  std::string m_value;
  const char* m_pc;
};

// The value of key in an attribute text, without its parentheses; empty when
// the key stands neither at the start of the text nor after a blank.
std::string getTraitValue(const std::string& text, const std::string& key);

}  // namespace Teskel

#endif
