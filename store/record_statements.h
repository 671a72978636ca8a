// Every SQL text the record store issues. Outside values are always "?"
// parameters, never part of the text.
#pragma once

namespace fetchora::store::sql {

// The two tables, exactly as every version of the program has created them.
inline constexpr const char* kCreateRevFile =
    "CREATE TABLE IF NOT Exists RevFile(ID integer PRIMARY KEY,State integer,iDate datetime,Handle "
    "integer,Succed integer,QQ string(30),Nick string(30),Path string(255),Name string(255),File "
    "string(255))";
inline constexpr const char* kCreateMvConfig =
    "CREATE TABLE IF NOT Exists MvConfig(ID integer PRIMARY KEY,iGroup string(15),defName string(35),defText "
    "TEXT)";

// The columns statements rely on, with the type a file that lacks one gains
// it with ("alter table RevFile add " name " " type). Files written before
// Handle and Succed existed gain those two this way at open.
struct RevFileColumn {
  const char* name;
  const char* type;
};
inline constexpr RevFileColumn kRevFileColumns[] = {
    {"State", "integer"},    {"iDate", "datetime"},   {"Handle", "integer"},
    {"Succed", "integer"},   {"QQ", "string(30)"},    {"Nick", "string(30)"},
    {"Path", "string(255)"}, {"Name", "string(255)"}, {"File", "string(255)"},
};
inline constexpr const char* kAddColumn = "alter table RevFile add ";
// Every row is addressed by it; a table without it is no table of ours.
inline constexpr const char* kIdColumn = "ID";

// Indexes for the statements that run per offer, per save, per watcher cycle
// and per refresh. Older program versions ignore them, so files stay readable
// both ways. Each is created once, when sqlite_master lacks its name.
struct RevFileIndex {
  const char* name;
  const char* create;
};
inline constexpr RevFileIndex kIndexes[] = {
    // the watcher's rows of one window, the find by window and name
    {"RevFile_StateHandle", "CREATE INDEX IF NOT EXISTS RevFile_StateHandle ON RevFile(State,Handle)"},
    {"RevFile_StateSucced", "CREATE INDEX IF NOT EXISTS RevFile_StateSucced ON RevFile(State,Succed)"},
    // the records list and today's count
    {"RevFile_StateSuccedDate",
     "CREATE INDEX IF NOT EXISTS RevFile_StateSuccedDate ON RevFile(State,Succed,iDate)"},
    // "is this target taken?", compared as that statement compares
    {"RevFile_FileNoCase", "CREATE INDEX IF NOT EXISTS RevFile_FileNoCase ON RevFile(File COLLATE NOCASE)"},
    // the failed row a resumed transfer reopens: equal on all four, so the
    // rows come in ID order and the newest is the last
    {"RevFile_Resume", "CREATE INDEX IF NOT EXISTS RevFile_Resume ON RevFile(Name,QQ,State,Succed)"},
};
inline constexpr const char* kSelectIndexNames = "SELECT name FROM sqlite_master WHERE type='index'";

// At a task start: the rows earlier tasks recorded but never gave a target go. A row that got its
// target stays: QQ may still be writing its file, and the watcher decides it as any saving row (file
// there: received; offer gone and no file: failed).
inline constexpr const char* kDeleteUnfinished =
    "DELETE FROM RevFile WHERE State<>1 AND Succed=0 AND File=''";
// "Is this target taken?", once per save (file). A target already given to an offer whose row is still open
// (its transfer may be running, or it failed and the closing pass looks for the file again: another offer's
// file there would make it count as received), or to an offer that failed: a resume of it reopens that row
// and goes on writing there.
inline constexpr const char* kCountTargetInTransfer =
    "SELECT COUNT(*) AS TNum FROM RevFile WHERE ((State=2 AND Succed<>1) OR (State=1 AND Succed=2)) AND "
    "File=? COLLATE NOCASE";
// Registering an offer (window, name): its row recorded earlier and not
// yet saved. A row in State 2 already had its target accepted: its transfer may be
// running, so a second offer of the same name never takes its place (the
// watcher decides it); only a row that was recorded and not yet saved does.
inline constexpr const char* kSelectPending =
    "SELECT * FROM RevFile WHERE Handle=? AND Name=? AND State=0 AND Succed=0";
// Offers of a window given up after their attempts: closed failed rows
// that never got a target (window, name).
inline constexpr const char* kSelectGivenUp =
    "SELECT * FROM RevFile WHERE Handle=? AND Name=? AND State=1 AND Succed=2 AND File=''";
// Rows that never got a target, of every window.
inline constexpr const char* kSelectRecorded = "SELECT * FROM RevFile WHERE State=0 AND Succed=0";
// Registering an offer: delete what kSelectPending finds (window, name),
// insert the new row (time, QQ, nickname, name, window), read back its id.
inline constexpr const char* kDeletePending =
    "DELETE FROM RevFile WHERE Handle=? AND Name=? AND State=0 AND Succed=0";
inline constexpr const char* kInsertOffer =
    "INSERT INTO RevFile(Succed,State,iDate,QQ,Nick,Path,Name,File,Handle) VALUES(0,0,?,?,?,'',?,'',?)";
inline constexpr const char* kSelectLastId = "SELECT last_insert_rowid() AS id";
// One row of those kDeletePending deletes, by its id.
inline constexpr const char* kDeleteRow = "DELETE FROM RevFile WHERE ID=?";
// A recorded row (no outcome, not being saved) whose offer stands for one
// given up earlier and was given up again: the earlier row tells it.
inline constexpr const char* kDeleteRecorded = "DELETE FROM RevFile WHERE ID=? AND State=0 AND Succed=0";
// A resumed transfer ("继续接收"): the newest failed row of that account and
// name that has a target (qq, name).
inline constexpr const char* kSelectFailedResume =
    "SELECT * FROM RevFile WHERE File<>'' AND QQ=? AND Name=? AND State=1 AND Succed=2 Order By 1 Desc limit "
    "1";
// Reopening that failed row for the resumed transfer (id), then its id;
// kSelectNoId when there is none.
inline constexpr const char* kReopenFailed = "UPDATE RevFile SET Succed=0,State=2 WHERE ID=?";
// The same for a resume offered in another chat window than the failed
// attempt (the first one was closed): the row follows the offer's window, so
// that the watcher sees the running transfer and the messages reach it.
inline constexpr const char* kReopenFailedIn = "UPDATE RevFile SET Succed=0,State=2,Handle=? WHERE ID=?";
inline constexpr const char* kSelectId = "SELECT ? AS id";
inline constexpr const char* kSelectNoId = "SELECT 0 AS id";
// The target about to be typed into a dialog, noted on the recorded row before the dialog is
// confirmed (path, file, id): a program that dies between QQ taking the path and the row's update
// still leaves the row its target.
inline constexpr const char* kNoteTarget = "UPDATE RevFile SET Path=?,File=? WHERE ID=? AND State=0";
// The recorded rows that got a target noted, their dialog's outcome unknown.
inline constexpr const char* kSelectTargetedRecorded =
    "SELECT * FROM RevFile WHERE State=0 AND Succed=0 AND File<>''";
// A dialog took the target: the row is saving, with its folder and file
// (path, file, id); the State-only form for an offer whose target is kept (id).
inline constexpr const char* kMarkSaving = "UPDATE RevFile SET State=2,Path=?,File=? WHERE ID=?";
inline constexpr const char* kMarkSavingStateOnly = "UPDATE RevFile SET State=2 WHERE ID=?";
// The watcher's cycle: the saving rows of the window of the newest saving row.
inline constexpr const char* kSelectSavingOfOneWindow =
    "SELECT * FROM RevFile WHERE State=2 AND Handle=(SELECT Handle FROM RevFile WHERE State=2 Order by 1 "
    "Desc "
    "limit 1)";
// The chat windows with saving rows, in the order kSelectSavingOfOneWindow prefers them (the
// window of the newest row first), and the saving rows of one given window:
// the watcher's turn-taking when the preferred window keeps an offer listed.
inline constexpr const char* kSelectSavingWindows =
    "SELECT Handle FROM RevFile WHERE State=2 GROUP BY Handle ORDER BY MAX(ID) DESC";
inline constexpr const char* kSelectSavingOfWindow = "SELECT * FROM RevFile WHERE State=2 AND Handle=?";
// The watcher decided a row: received (1) or failed (2) (succed, id).
inline constexpr const char* kSetOutcome = "UPDATE RevFile SET Succed=? WHERE ID=?";
// The watcher closes the rows of a window none of whose offers QQ lists any
// more (id), once per row.
inline constexpr const char* kCloseRow = "UPDATE RevFile SET State=1 WHERE ID=?";
// The records view: the newest hundred received rows.
inline constexpr const char* kSelectNewestReceived =
    "SELECT * FROM RevFile WHERE State=1 AND Succed=1 Order By 1 Desc limit 100";
// Today's count: received rows between two times (from, to].
inline constexpr const char* kCountReceived =
    "SELECT count(*) AS DNum FROM RevFile WHERE State=1 AND Succed=1 AND iDate>? AND iDate<=?";
// "清空记录": every row.
inline constexpr const char* kDeleteAll = "DELETE FROM RevFile";

}  // namespace fetchora::store::sql
