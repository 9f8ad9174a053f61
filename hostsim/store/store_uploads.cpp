// The store's record of the libraries' files.
#include "hostsim/store/database.h"
#include "hostsim/store/store.h"

namespace hostsim::store {

// These words are the values in the shelf column, so changing one would cut off the rows already
// stored. Whatever is not kFiles comes out as "pictures"; a third shelf would need a case of its
// own.
const char* ShelfName(Shelf shelf) { return shelf == Shelf::kFiles ? "files" : "pictures"; }

bool Store::RecordUpload(Shelf shelf, const std::string& name, const std::string& uploader,
                         const std::string& description) {
  if (name.empty() || description.size() > kMaxDescriptionLength) return false;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  // REPLACE puts a whole new row in place of the old one, so uploader, time and description are
  // all set anew and nothing of the earlier file is carried over.
  Statement s(*db_,
              "INSERT OR REPLACE INTO uploads (shelf, name, uploader, uploaded, description)"
              " VALUES (?, ?, ?, ?, ?)");
  if (!s.Bind(ShelfName(shelf)).Bind(name).Bind(uploader).Bind(Now()).Bind(description).Run())
    return Fail("record an upload");
  return t.Commit() || Fail("record an upload");
}

// Changes the text alone, leaving uploader and time as they are. It adds no row: a file that was
// never recorded gives false.
bool Store::Describe(Shelf shelf, const std::string& name, const std::string& description) {
  if (description.size() > kMaxDescriptionLength) return false;
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "UPDATE uploads SET description = ? WHERE shelf = ? AND name = ?");
  if (!s.Bind(description).Bind(ShelfName(shelf)).Bind(name).Run()) return Fail("describe a file");
  if (db_->Changes() != 1) return false;
  return t.Commit() || Fail("describe a file");
}

// The count of changed rows is not looked at, unlike in Describe(): forgetting a file that has no
// record is a success too.
bool Store::ForgetUpload(Shelf shelf, const std::string& name) {
  std::lock_guard lock(mutex_);
  Transaction t(*db_);
  Statement s(*db_, "DELETE FROM uploads WHERE shelf = ? AND name = ?");
  if (!s.Bind(ShelfName(shelf)).Bind(name).Run()) return Fail("forget an upload");
  return t.Commit() || Fail("forget an upload");
}

// Sorted by name, not by time of upload. An empty list can mean an empty shelf or a query that
// failed.
std::vector<Upload> Store::Uploads(Shelf shelf) {
  std::lock_guard lock(mutex_);
  Statement s(
      *db_,
      "SELECT name, uploader, uploaded, description FROM uploads WHERE shelf = ? ORDER BY name");
  s.Bind(ShelfName(shelf));
  std::vector<Upload> uploads;
  while (s.Step()) uploads.push_back({s.Text(0), s.Text(1), s.Int(2), s.Text(3)});
  return uploads;
}

}  // namespace hostsim::store
