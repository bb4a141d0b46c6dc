#ifndef TESKEL_CORE_STRING_TOKEN_ITERATOR_H
#define TESKEL_CORE_STRING_TOKEN_ITERATOR_H

#include <cstring>
#include <string>

// Iterates over the tokens of a text separated by any character of a
// separator set. Stands on the first token after construction; holds no
// text once the tokens are used up.
class string_token_iterator {
public:
    string_token_iterator() : m_separators(" \n"), m_text(nullptr), m_start(0), m_end(0) {}
    string_token_iterator(const std::string& text, const char* separators = " \n")
        : m_separators(separators), m_text(&text), m_start(0), m_end(0) {
        find_next();
    }

    // The current token (to the end of the text when none follows).
    std::string operator*() const {
        if (m_end == std::string::npos) return m_text->substr(m_start);
        return m_text->substr(m_start, m_end - m_start);
    }
    string_token_iterator& operator++() {
        find_next();
        return *this;
    }
    string_token_iterator operator++(int) {
        string_token_iterator t = *this;
        find_next();
        return t;
    }
    // True while a token is available.
    explicit operator bool() const { return m_text != nullptr; }
    bool end() const { return m_text == nullptr; }
    bool operator==(const string_token_iterator& o) const {
        return m_text == o.m_text && m_start == o.m_start && m_end == o.m_end;
    }
    bool operator!=(const string_token_iterator& o) const { return !(*this == o); }

private:
    void find_next() {
        if (!m_text) return;
        if (m_end == std::string::npos) {
            end_iteration();
            return;
        }
        m_start = m_text->find_first_not_of(m_separators, m_end);
        if (m_start == std::string::npos) {
            end_iteration();
            return;
        }
        m_end = m_text->find_first_of(m_separators, m_start);
    }
    void end_iteration() {
        m_text = nullptr;
        m_start = m_end = 0;
    }

    const char* m_separators;
    const std::string* m_text;
    size_t m_start;
    size_t m_end;
};

#endif
