#pragma once

// The code converter's outside conversion library: simplified to
// traditional characters and back on byte strings. It is the conversion
// table of LanguageConvert (generated from OpenCC's dictionaries), not a
// library of its own: the broker and the converter then agree on every
// character, and a text costs a table look-up per character where OpenCC
// itself would take a UTF-8 round trip and a dictionary match per call.

#include <string>
#include <string_view>

#include "lang/LanguageConvert.h"

namespace corvane::lang {

class TTranslator {
public:
    // Loads the process's conversion tables (once per process).
    TTranslator();

    std::string GBtoBIG5(std::string_view text) const { return tables_.gbToBig5(text); }
    std::string BIG5toGB(std::string_view text) const { return tables_.big5ToGb(text); }
    const ConvertTables& tables() const { return tables_; }

private:
    const ConvertTables& tables_;
};

}  // namespace corvane::lang
