/*
 * Binds each translator to the process's shared conversion tables.
 */
#include "lang/TranslatorU.h"

namespace corvane::lang {

TTranslator::TTranslator() : tables_(processConvertTables()) {}

}  // namespace corvane::lang
