#pragma once

// Field lists as the maintenance forms keep them ("cdsMain:MB001,MB003;
// cdsBody1:TD004"), and the extra control rights of the login
// ("btnDelete=N;miPrint=Y").

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::forms {

// The field list rebuilt: entries without a data-set name or fields dropped; an
// entry whose data set (any case) came before is merged into it and the
// merged entry moves to the end; within an entry each field once, the
// first occurrence kept, blanks around names removed.
std::string normalizeFieldList(std::string_view fieldList);

// Every (data set, field) of the field list, in order.
std::vector<std::pair<std::string, std::string>> fieldListEntries(std::string_view fieldList);

// The entries of an EX_POWER text: component name and whether it is
// enabled ("Y"); malformed entries are skipped.
std::vector<std::pair<std::string, bool>> extraControlRights(std::string_view text);

}  // namespace corvane::forms
