#pragma once

// Per-user grid views: ".ugs" files that keep the order, display width and
// display format of every field of a data set, one section per data set.
// The files live in the client profile's GridViewDataPath (section
// "Client Components", default <root>c_Data\), in a folder per user; a
// user without a file of their own gets the shared one. User and program
// ids that would leave those folders (separators, "..") are refused.

#include <string>
#include <string_view>

namespace corvane::db {
class DataSet;
}  // namespace corvane::db

namespace corvane::data {

// The shared folder of the views, ending with "\".
std::string gridViewFolder();
// The user's folder (the shared one without a user id); "" when the id is
// not a plain name.
std::string gridViewUserFolder(std::string_view userId);
// True for an id that can name a file or folder: not empty, no separator,
// no "..", no drive colon.
bool isPlainFileName(std::string_view name);

// The section of a data set: its component name, or name_index for the
// body data sets of a multi-body window.
std::string gridViewSection(const db::DataSet& dataSet, int index);

// fileName is the view's name without ".ugs" (the form's program id and
// "C"). False when the ids are refused or the file cannot be written.
bool SaveGridView(std::string_view userId, std::string_view fileName, db::DataSet& dataSet, int index);
// False when there is no file to read or the ids are refused; malformed
// entries are skipped.
bool LoadGridView(std::string_view userId, std::string_view fileName, db::DataSet& dataSet, int index);

}  // namespace corvane::data
