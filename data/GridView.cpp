/*
 * Saves and restores a data set's grid layout as an ini-style ".ugs" file per file name: each
 * field's position, display width and numeric display format. Files live in a per-user folder
 * under the configured grid-view folder, and loading falls back to the shared folder when the user
 * has no file. Each data set owns one section, named by gridViewSection, and saving rewrites only
 * that section while keeping the others. File names and user IDs that hold a path are refused
 * before any file is touched.
 */
#include "data/GridView.h"

#include <vector>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "platform/core/AsciiText.h"
#include "platform/db/DataSet.h"
#include "platform/db/GbkText.h"
#include "platform/os/FileSystem.h"

namespace corvane::data {

using db::compareGbkIgnoreCase;
using db::DataSet;
using db::Field;

using config::GetToken;
using config::IniFile;
using config::parseIntegerText;
using config::TrimStr;
using config::TTessaroIniC;

using os::fileExists;
using os::forceDirectories;
using os::readWholeFile;
using os::writeWholeFile;

namespace {

std::string withBackslash(std::string folder) {
    // Either slash counts as a separator already present; an empty folder stays empty.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::string fileOf(const std::string& folder, std::string_view fileName) {
    return folder + std::string(fileName) + ".ugs";
}

bool parseNumber(std::string_view text, int& value) {
    long long n = 0;
    // Text that is no integer or lies outside ±1,000,000 is refused, and applyEntry then skips the
    // whole line.
    if (!parseIntegerText(TrimStr(text), n) || n < -1000000 || n > 1000000) return false;
    value = static_cast<int>(n);
    return true;
}

// The file's lines without the section (its header and its keys).
std::vector<std::string> linesWithoutSection(const std::string& text, std::string_view section) {
    std::vector<std::string> kept;
    bool inSection = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = TrimStr(line);
        // A header line sets the state: lines from the matching header (GBK text, case ignored) up
        // to the next header are dropped and all others kept. Trailing blank lines are removed
        // afterwards, so each save puts just one blank line before the section.
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']')
            inSection = compareGbkIgnoreCase(trimmed.substr(1, trimmed.size() - 2), section) == 0;
        if (!inSection) kept.push_back(line);
    }
    while (!kept.empty() && TrimStr(kept.back()).empty()) kept.pop_back();
    return kept;
}

std::string entryOf(const Field& field) {
    // Written as "index;width", plus ";format" for numeric fields, e.g. "3;12;#,##0.00".
    std::string value = std::to_string(field.index()) + ";" + std::to_string(field.displayWidth());
    if (field.isNumeric()) value += ";" + field.displayFormat();
    return value;
}

void applyEntry(DataSet& dataSet, const std::string& line) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) return;
    Field* field = dataSet.findField(TrimStr(line.substr(0, equals)));
    if (!field) return;
    std::string value = line.substr(equals + 1);
    int index = 0, width = 0;
    if (!parseNumber(GetToken(value, ";", 1), index) || !parseNumber(GetToken(value, ";", 2), width)) return;
    // The format is everything after the second semicolon, so a format that holds semicolons
    // itself is kept whole.
    std::size_t second = value.find(';', value.find(';') + 1);
    std::string format = second == std::string::npos ? std::string() : TrimStr(value.substr(second + 1));
    // A width of 0 or less keeps the width, an empty format keeps the format, and an index outside
    // the field count keeps the position.
    if (width > 0) field->setDisplayWidth(width);
    if (field->isNumeric() && !format.empty()) field->setDisplayFormat(format);
    if (index >= 0 && index < dataSet.fieldCount()) field->setIndex(index);
}

}  // namespace

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    return name.find_first_of("/\\:") == std::string_view::npos;
}

std::string gridViewFolder() {
    TTessaroIniC profile;
    IniFile ini(profile.IniFileName);
    return withBackslash(ini.readString("Client Components", "GridViewDataPath", profile.RootPath + "c_Data\\"));
}

std::string gridViewUserFolder(std::string_view userId) {
    if (userId.empty()) return gridViewFolder();
    // A user ID that holds a path gives an empty folder, which saving and loading treat as
    // failure; an empty ID uses the shared folder.
    if (!isPlainFileName(userId)) return {};
    return gridViewFolder() + std::string(userId) + "\\";
}

std::string gridViewSection(const DataSet& dataSet, int index) {
    // Only data sets whose name contains "CDSBODY" in any case get a suffix, and only with a
    // non-negative index: cdsBody1 with index 2 uses section "cdsBody1_2".
    if (index >= 0 && upperAscii(dataSet.name()).find("CDSBODY") != std::string::npos)
        return dataSet.name() + "_" + std::to_string(index);
    return dataSet.name();
}

bool SaveGridView(std::string_view userId, std::string_view fileName, DataSet& dataSet, int index) {
    if (!isPlainFileName(fileName)) return false;
    std::string folder = gridViewUserFolder(userId);
    if (folder.empty() || !forceDirectories(folder)) return false;
    std::string file = fileOf(folder, fileName);
    std::string text;
    // An existing file that cannot be read stops the save, so its other sections are never written
    // over.
    if (fileExists(file) && !readWholeFile(file, text)) return false;
    std::string section = gridViewSection(dataSet, index);
    std::string out;
    for (const std::string& line : linesWithoutSection(text, section)) out += line + "\r\n";
    // The section is moved to the end of the file, after one blank line, and lists every field of
    // the data set.
    if (!out.empty()) out += "\r\n";
    out += "[" + section + "]\r\n";
    for (Field* field : dataSet.fields()) out += field->fieldName() + "=" + entryOf(*field) + "\r\n";
    return writeWholeFile(file, out);
}

bool LoadGridView(std::string_view userId, std::string_view fileName, DataSet& dataSet, int index) {
    if (!isPlainFileName(fileName)) return false;
    std::string folder = gridViewUserFolder(userId);
    if (folder.empty()) return false;
    std::string file = fileOf(folder, fileName);
    // A missing user file falls back to the shared folder. True means a file was found, even when
    // it has no section for the data set.
    if (!fileExists(file)) file = fileOf(gridViewFolder(), fileName);
    if (!fileExists(file)) return false;
    IniFile ini(file);
    for (const std::string& line : ini.readSectionValues(gridViewSection(dataSet, index))) applyEntry(dataSet, line);
    return true;
}

}  // namespace corvane::data
