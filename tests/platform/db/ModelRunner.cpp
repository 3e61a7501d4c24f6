/*
 * Runs a sequence of steps on a client data set and on ReferenceModel side by side, and reports
 * the first place they disagree. A Session reads the table through a checker connection to build
 * the model, connects the client and records its reconcile calls. Each step is done on the model
 * first, whose Outcome tells the client side what to stamp and whether another user's save
 * happens. Then the step is done on the client, and raised errors, counted results, reconcile
 * calls, shown state and, after saving steps, the backend table are compared. run restores the
 * baseline and steps until a disagreement; shrink drops chunks of a failing sequence while the
 * failure keeps its signature.
 */
#include "ModelRunner.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"

namespace corvane::test {

using db::ClientDataSet;
using db::DataSet;
using db::DataSetState;
using db::EReconcileError;
using db::MemoryProvider;
using db::ReconcileAction;

namespace {

using model::Op;
using model::OpKind;
using model::Outcome;
using model::Row;
using User = ModelBackend::User;

// The client-side index: by capacity, then key, then name.
constexpr const char* kIndexFields = "MB004;MB001;MB002";

// A step the harness itself could not carry out (another user's save
// refused, a table that cannot be read): the sequence fails there.
class Disagreement : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text in steps and fields is in the code page; Row holds it as UTF-16.
std::u16string wide(std::string_view gbk) { return codePageToUtf16(gbk); }

// A null or empty field counts as 0, so a missing capacity or FLAG compares equal to 0.
double numberOf(const Variant& value) { return value.isNullOrEmpty() ? 0 : value.toDouble(); }

// Reads the current record of ds in Row order: key, name, factory, capacity, FLAG.
Row rowOf(const DataSet& ds) {
    return Row{wide(ds.fieldByName("MB001").asString()), wide(ds.fieldByName("MB002").asString()),
               wide(ds.fieldByName("MB003").asString()), numberOf(ds.fieldByName("MB004").value()),
               numberOf(ds.fieldByName("FLAG").value())};
}

// Finds the five columns in the delta by name once; if one is missing the step fails with a
// Disagreement.
struct WireColumns {
    explicit WireColumns(const std::vector<ColumnDef>& columns) {
        auto find = [&](const char* name) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (columns[i].name == name) return i;
            throw Disagreement(std::string("the delta has no column ") + name);
        };
        key = find("MB001");
        name = find("MB002");
        factory = find("MB003");
        capacity = find("MB004");
        flag = find("FLAG");
    }
    Row row(const RowValues& values) const {
        auto text = [&](std::size_t c) {
            // A null or empty value becomes an empty string rather than failing to convert.
            return values.at(c).isNullOrEmpty() ? std::u16string() : values.at(c).toWide();
        };
        return Row{text(key), text(name), text(factory), numberOf(values.at(capacity)), numberOf(values.at(flag))};
    }
    std::size_t key, name, factory, capacity, flag;
};

// Every state other than Inactive, Edit and Insert is shown as Browse.
model::Mode modeOf(DataSetState state) {
    switch (state) {
        case DataSetState::Inactive:
            return model::Mode::Inactive;
        case DataSetState::Edit:
            return model::Mode::Edit;
        case DataSetState::Insert:
            return model::Mode::Insert;
        default:
            return model::Mode::Browse;
    }
}

// Gathers what the model is compared with: an inactive data set reports only its mode, and the
// delta is read only in Browse.
model::Shown shownBy(const ClientDataSet& cds) {
    model::Shown s;
    s.mode = modeOf(cds.state());
    if (!cds.active()) return s;
    s.recordCount = cds.recordCount();
    s.recNo = cds.recNo();
    s.bof = cds.bof();
    s.eof = cds.eof();
    s.changeCount = cds.changeCount();
    s.moreToFetch = cds.moreToFetch();
    // withRecordAt reads each record by position, so rows come in the order the client shows them,
    // index included.
    for (int i = 0; i < s.recordCount; ++i) s.rows.push_back(cds.withRecordAt(i, [&] { return rowOf(cds); }));
    if (s.mode == model::Mode::Browse) {
        Delta delta = cds.delta();
        std::vector<model::DeltaEntry> entries;
        // An empty delta is never handed to WireColumns, so a delta without columns does not fail
        // the step.
        if (!delta.rows.empty()) {
            WireColumns columns(delta.columns);
            for (const DeltaRow& d : delta.rows) {
                model::DeltaEntry entry{d.kind, {}, {}};
                // Inserted rows have no original values and deleted rows no current ones, so those
                // parts stay empty.
                if (d.kind != UpdateKind::Insert) entry.original = columns.row(d.original);
                if (d.kind != UpdateKind::Delete) entry.current = columns.row(d.current);
                entries.push_back(std::move(entry));
            }
        }
        s.delta = std::move(entries);
    }
    return s;
}

// The condition is converted from the code page to UTF-16; the order goes as it is.
Variant request(const std::string& condition, const std::string& order) {
    return Variant::arrayOf({Variant(codePageToUtf16(condition)), Variant(order)});
}

void openOn(ClientDataSet& cds, const std::string& condition, const std::string& order, int packet) {
    // Closing first lets the same call serve both open and reopen on an active data set.
    cds.close();
    cds.setPacketRecords(packet);
    cds.dataRequest(request(condition, order));
    cds.open();
}

// The key is quoted without escaping, so it must not contain a quote; generated keys are R### or
// N0#.
std::string keyIs(const std::string& key) { return "MPSMB.MB001='" + key + "'"; }

// A new Checker connection reads every row (-1) ordered by MB001, so the rows come back in key
// order.
std::vector<Row> tableThrough(ModelBackend& backend) {
    ClientDataSet checker("cdsCheck");
    backend.connect(checker, User::Checker);
    openOn(checker, "All", "MB001", -1);
    std::vector<Row> rows;
    for (int i = 0; i < checker.recordCount(); ++i)
        rows.push_back(checker.withRecordAt(i, [&] { return rowOf(checker); }));
    return rows;
}

// Comma-separated answers, e.g. "skip,merge" gives {Skip, Merge}. An empty list or a trailing
// comma yields an empty word, which throws.
std::vector<ReconcileAction> answersOf(const std::string& list) {
    std::vector<ReconcileAction> answers;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = std::min(list.find(',', start), list.size());
        std::string word = list.substr(start, comma - start);
        if (word == "skip") answers.push_back(ReconcileAction::Skip);
        else if (word == "cancel") answers.push_back(ReconcileAction::Cancel);
        else if (word == "merge") answers.push_back(ReconcileAction::Merge);
        else if (word == "abort") answers.push_back(ReconcileAction::Abort);
        else if (word == "refresh") answers.push_back(ReconcileAction::Refresh);
        else if (word == "correct") answers.push_back(ReconcileAction::Correct);
        else throw std::invalid_argument("unknown reconcile answer '" + word + "'");
        start = comma + 1;
    }
    return answers;
}

Row rowFrom(const Op& op) {
    // A step's words come as key, factory, cap, name, but a Row is key, name, factory, capacity;
    // FLAG starts at 0 here.
    return Row{wide(op.arg(0)), wide(op.arg(3)), wide(op.arg(1)), static_cast<double>(op.number(2)), 0};
}

std::string tableDifference(const std::vector<Row>& expected, const std::vector<Row>& actual) {
    // Gives the first position where the two differ, counted from 1, with "(none)" for a missing
    // row; an empty string when they match.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        std::string e = i < expected.size() ? model::describe(expected[i]) : "(none)";
        std::string a = i < actual.size() ? model::describe(actual[i]) : "(none)";
        if (e != a) return "table row " + std::to_string(i + 1) + " " + a + ", model " + e;
    }
    return {};
}

}  // namespace

// ------------------------------------------------------------------ baseline

std::vector<Row> baselineRows() {
    // Row n takes kinds[n % 12] with the suffix n / 12 + 1, so the 40 rows reuse each kind with a
    // new number.
    static const char* const kinds[] = {"数控车床", "立式铣床",   "摇臂钻床", "平面磨床", "冲压机",     "注塑机",
                                        "装配线",   "焊接机器人", "喷涂线",   "检测台",   "激光切割机", "折弯机"};
    static const char* const factories[] = {"F01", "F02", "F03"};
    std::vector<Row> rows;
    for (int n = 1; n <= 40; ++n) {
        char key[8];
        std::snprintf(key, sizeof key, "R%03d", n);
        // E.g. n = 13: key R013, kinds[1] with "2号", factory F02 (13 % 3 = 1), capacity 8 + 13 %
        // 17 = 21, FLAG 1.
        rows.push_back(Row{wide(key), wide(std::string(kinds[n % 12]) + std::to_string(n / 12 + 1) + "号"),
                           wide(factories[n % 3]), static_cast<double>(8 + n % 17), 1});
    }
    return rows;
}

MemoryProvider::Table baselineTable() {
    MemoryProvider::Table table;
    // MB001 is the key column and required; the rest are plain.
    table.columns = {
        ColumnDef{"MB001", FieldType::String, 10, 0, 0, cfKey | cfRequired, {}},
        ColumnDef{"MB002", FieldType::String, 20, 0, 0, 0, {}},
        ColumnDef{"MB003", FieldType::String, 6, 0, 0, 0, {}},
        ColumnDef{"MB004", FieldType::Float, 0, 0, 0, 0, {}},
        ColumnDef{"FLAG", FieldType::Float, 0, 0, 0, 0, {}},
    };
    for (const Row& r : baselineRows())
        table.rows.push_back(
            RowValues{Variant(r.key), Variant(r.name), Variant(r.factory), Variant(r.capacity), Variant(r.flag)});
    return table;
}

// Puts the backend table back to the baseline through a client on the Checker connection. It
// deletes rows whose keys are not in the baseline and edits rows whose name, factory or capacity
// differ, moving FLAG one up. It appends missing rows with FLAG 1 and saves everything in one
// applyUpdates(0). A Disagreement is raised if a row cannot be found or any update is refused.
void restoreThroughClient(ModelBackend& backend) {
    ClientDataSet cds("cdsRestore");
    backend.connect(cds, User::Checker);
    openOn(cds, "All", "MB001", -1);
    std::vector<Row> wanted = baselineRows();
    std::vector<std::string> extra;
    for (int i = 0; i < cds.recordCount(); ++i) {
        Row row = cds.withRecordAt(i, [&] { return rowOf(cds); });
        // Keys to drop are gathered first and deleted after the scan, so deleting does not shift
        // the positions still being read.
        if (std::none_of(wanted.begin(), wanted.end(), [&](const Row& w) { return w.key == row.key; }))
            extra.push_back(utf16ToCodePage(row.key));
    }
    for (const std::string& key : extra) {
        if (!cds.locate("MB001", Variant(key))) throw Disagreement("cannot find " + key + " to restore the table");
        cds.deleteRecord();
    }
    for (const Row& w : wanted) {
        std::string key = utf16ToCodePage(w.key);
        bool present = cds.locate("MB001", Variant(key));
        if (present) {
            Row row = rowOf(cds);
            // FLAG is not compared, so a row matching on the other three keeps whatever FLAG it
            // has.
            if (row.name == w.name && row.factory == w.factory && row.capacity == w.capacity) continue;
            cds.edit();
            // FLAG one above its current value, as the client stamps an edit.
            cds.fieldByName("FLAG").setAsFloat(row.flag + 1);
        } else {
            cds.append();
            cds.fieldByName("MB001").setAsString(key);
            cds.fieldByName("FLAG").setAsFloat(1);
        }
        cds.fieldByName("MB002").setAsString(utf16ToCodePage(w.name));
        cds.fieldByName("MB003").setAsString(utf16ToCodePage(w.factory));
        cds.fieldByName("MB004").setAsFloat(w.capacity);
        cds.post();
    }
    if (int refused = cds.applyUpdates(0); refused != 0)
        throw Disagreement("the table could not be restored: " + std::to_string(refused) + " refused");
}

// ------------------------------------------------------------------ one run

class ModelRunner::Session {
public:
    // The model is built from the table as the checker reads it before the client connects;
    // backend_ is declared first, so it is set before model_.
    explicit Session(ModelBackend& backend) : backend_(backend), model_(tableThrough(backend), backend.savingRules()) {
        client_.setName("cdsMain");
        backend_.connect(client_, User::Client);
        client_.setFetchOnDemand(true);
        // Each reconcile call is recorded with its error code, context, update kind, previous
        // error and, except for deletes, the row. Answers cycle through answers_ by asked_ and
        // default to Skip when the list is empty: with {Skip, Merge}, three calls get Skip, Merge,
        // Skip.
        client_.OnReconcileError = [this](ClientDataSet& ds, const EReconcileError& e, UpdateKind kind,
                                          ReconcileAction& action) {
            calls_.push_back(
                model::ReconcileCall{e.errorCode(), wide(e.context()), kind, e.previousError(),
                                     kind == UpdateKind::Delete ? std::nullopt : std::optional<Row>(rowOf(ds))});
            action = answers_.empty() ? ReconcileAction::Skip : answers_[asked_++ % answers_.size()];
        };
    }

    // The disagreement of one step, empty when none.
    std::string step(const Op& op) {
        // The model goes first because its Outcome carries the FLAG to stamp and whether another
        // user's save should happen, both of which onClient uses.
        Outcome expected = onModel(op);
        int result = 0;
        std::string raised;
        // Reset so each step's reconcile calls and its answer cycle start fresh.
        calls_.clear();
        asked_ = 0;
        try {
            result = onClient(op, expected);
        } catch (const Disagreement& e) {
            return e.what();
        } catch (const Exception& e) {
            raised = std::string(e.className()) + " " + utf8(e.what());
        } catch (const std::exception& e) {
            return std::string("failed with ") + e.what();
        }
        if (expected.raises != !raised.empty())
            return raised.empty() ? "raised nothing, model raises" : "raised " + raised + ", model raises nothing";
        // Only these steps' return values are compared, and only when the model raises nothing.
        bool counted = op.kind == OpKind::MoveBy || op.kind == OpKind::Locate || op.kind == OpKind::Packet ||
                       op.kind == OpKind::Apply;
        if (counted && !expected.raises && result != expected.result)
            return "answered " + std::to_string(result) + ", model " + std::to_string(expected.result);
        if (calls_ != expected.calls)
            return "reconcile calls " + callsText(calls_) + ", model " + callsText(expected.calls);
        if (std::string d = model::difference(model_.shown(), shownBy(client_)); !d.empty()) return d;
        // Only these steps write to the backend, so only they re-read the table through the
        // checker.
        bool saves = op.kind == OpKind::Apply || op.kind == OpKind::OtherEdit || op.kind == OpKind::OtherTouch ||
                     op.kind == OpKind::OtherDelete || op.kind == OpKind::OtherInsert;
        if (saves) return tableDifference(model_.table(), tableThrough(backend_));
        return {};
    }

    std::string finish() { return tableDifference(model_.table(), tableThrough(backend_)); }

private:
    // Library messages come in the code page; they go through UTF-16 to UTF-8 for the report.
    static std::string utf8(std::string_view text) { return utf16ToUtf8(codePageToUtf16(text)); }
    static std::string callsText(const std::vector<model::ReconcileCall>& calls) {
        std::string out = "[";
        for (const auto& c : calls) out += (out.size() > 1 ? "; " : "") + model::describe(c);
        return out + "]";
    }

    Outcome onModel(const Op& op) {
        switch (op.kind) {
            case OpKind::Open:
                return model_.open(op.arg(0), op.arg(1), op.number(2));
            case OpKind::Reopen:
                return model_.reopen();
            case OpKind::First:
                return model_.first();
            case OpKind::Last:
                return model_.last();
            case OpKind::Next:
                return model_.moveBy(1);
            case OpKind::Prior:
                return model_.moveBy(-1);
            case OpKind::MoveBy:
                return model_.moveBy(op.number(0));
            case OpKind::RecNo:
                return model_.setRecNo(op.number(0));
            case OpKind::Packet:
                return model_.getNextPacket();
            case OpKind::Locate:
                return model_.locate(wide(op.arg(0)));
            case OpKind::Append:
                return model_.newRecord(true, rowFrom(op));
            case OpKind::Insert:
                return model_.newRecord(false, rowFrom(op));
            case OpKind::Edit:
                return model_.edit(wide(op.arg(0)), op.number(1));
            case OpKind::Post:
                return model_.post();
            case OpKind::Cancel:
                return model_.cancel();
            case OpKind::Delete:
                return model_.deleteRecord();
            case OpKind::Revert:
                return model_.revertRecord();
            case OpKind::CancelUpdates:
                return model_.cancelUpdates();
            case OpKind::Merge:
                return model_.mergeChangeLog();
            case OpKind::Apply:
                return model_.applyUpdates(op.number(0), answersOf(op.arg(1)));
            case OpKind::Index:
                return model_.setIndex(op.arg(0) == "on");
            case OpKind::OtherEdit:
                return model_.otherSave(wide(op.arg(0)), wide(op.arg(1)), true);
            case OpKind::OtherTouch:
                return model_.otherSave(wide(op.arg(0)), wide(op.arg(1)), false);
            case OpKind::OtherDelete:
                return model_.otherDelete(wide(op.arg(0)));
            case OpKind::OtherInsert:
                return model_.otherInsert(rowFrom(op));
        }
        throw std::logic_error("an op the model does not know");
    }

    int onClient(const Op& op, const Outcome& expected) {
        switch (op.kind) {
            case OpKind::Open:
                openOn(client_, model::conditionText(op.arg(0)), model::orderText(op.arg(1)), op.number(2));
                return 0;
            case OpKind::Reopen:
                // Reopen uses the condition, order and packet the model holds from its last open.
                openOn(client_, model::conditionText(model_.condition()), model::orderText(model_.order()),
                       model_.packet());
                return 0;
            case OpKind::First:
                client_.first();
                return 0;
            case OpKind::Last:
                client_.last();
                return 0;
            case OpKind::Next:
                client_.next();
                return 0;
            case OpKind::Prior:
                client_.prior();
                return 0;
            case OpKind::MoveBy:
                return client_.moveBy(op.number(0));
            case OpKind::RecNo:
                client_.setRecNo(op.number(0));
                return 0;
            case OpKind::Packet:
                return client_.getNextPacket();
            case OpKind::Locate:
                return client_.locate("MB001", Variant(op.arg(0))) ? 1 : 0;
            case OpKind::Append:
            case OpKind::Insert:
                // Fields are filled in the order the step's words come; FLAG takes the model's
                // stamp, or 1 when it gives none.
                op.kind == OpKind::Append ? client_.append() : client_.insert();
                client_.fieldByName("MB001").setAsString(op.arg(0));
                client_.fieldByName("MB003").setAsString(op.arg(1));
                client_.fieldByName("MB004").setAsFloat(op.number(2));
                client_.fieldByName("MB002").setAsString(op.arg(3));
                client_.fieldByName("FLAG").setAsFloat(expected.stampFlag.value_or(1));
                return 0;
            case OpKind::Edit:
                client_.edit();
                client_.fieldByName("MB002").setAsString(op.arg(0));
                client_.fieldByName("MB004").setAsFloat(op.number(1));
                // FLAG is written only when the model says the client stamps it; otherwise it
                // keeps the value it had.
                if (expected.stampFlag) client_.fieldByName("FLAG").setAsFloat(*expected.stampFlag);
                return 0;
            case OpKind::Post:
                client_.post();
                return 0;
            case OpKind::Cancel:
                client_.cancel();
                return 0;
            case OpKind::Delete:
                client_.deleteRecord();
                return 0;
            case OpKind::Revert:
                client_.revertRecord();
                return 0;
            case OpKind::CancelUpdates:
                client_.cancelUpdates();
                return 0;
            case OpKind::Merge:
                client_.mergeChangeLog();
                return 0;
            case OpKind::Apply:
                // Set before applyUpdates because the reconcile handler reads them while it runs.
                answers_ = answersOf(op.arg(1));
                return client_.applyUpdates(op.number(0));
            case OpKind::Index:
                client_.setIndexFieldNames(op.arg(0) == "on" ? kIndexFields : "");
                return 0;
            case OpKind::OtherEdit:
            case OpKind::OtherTouch:
                // Another user's change is made only when the model's result is nonzero; otherwise
                // the step only compares state.
                if (expected.result) otherSave(op.arg(0), op.arg(1), op.kind == OpKind::OtherEdit);
                return 0;
            case OpKind::OtherDelete:
                if (expected.result) otherDelete(op.arg(0));
                return 0;
            case OpKind::OtherInsert:
                if (expected.result) otherInsert(op);
                return 0;
        }
        throw std::logic_error("an op the harness does not know");
    }

    // Another user's data set on the row, through their own connection.
    void openTheirs(ClientDataSet& theirs, const std::string& condition) {
        theirs.setName("cdsOther");
        backend_.connect(theirs, User::Other);
        openOn(theirs, condition, "MB001", -1);
    }
    void saveTheirs(ClientDataSet& theirs) {
        // Any refused row fails the sequence as a Disagreement, since another user's save is a
        // setup step, not under test.
        if (int refused = theirs.applyUpdates(0); refused != 0)
            throw Disagreement("another user's save was refused " + std::to_string(refused) + " times");
    }
    void otherSave(const std::string& key, const std::string& name, bool stampFlag) {
        ClientDataSet theirs;
        openTheirs(theirs, keyIs(key));
        if (theirs.recordCount() != 1) throw Disagreement("another user does not find " + key);
        theirs.edit();
        theirs.fieldByName("MB002").setAsString(name);
        // other-edit moves FLAG one up; other-touch leaves it as read.
        if (stampFlag) theirs.fieldByName("FLAG").setAsFloat(theirs.fieldByName("FLAG").asFloat() + 1);
        theirs.post();
        saveTheirs(theirs);
    }
    void otherDelete(const std::string& key) {
        ClientDataSet theirs;
        openTheirs(theirs, keyIs(key));
        if (theirs.recordCount() != 1) throw Disagreement("another user does not find " + key);
        theirs.deleteRecord();
        saveTheirs(theirs);
    }
    void otherInsert(const Op& op) {
        ClientDataSet theirs;
        // "1=2" matches no row, so the data set opens empty and the save carries just the appended
        // row.
        openTheirs(theirs, "1=2");
        theirs.append();
        theirs.fieldByName("MB001").setAsString(op.arg(0));
        theirs.fieldByName("MB003").setAsString(op.arg(1));
        theirs.fieldByName("MB004").setAsFloat(op.number(2));
        theirs.fieldByName("MB002").setAsString(op.arg(3));
        theirs.fieldByName("FLAG").setAsFloat(1);
        theirs.post();
        saveTheirs(theirs);
    }

    ModelBackend& backend_;
    model::ReferenceModel model_;
    ClientDataSet client_;
    std::vector<model::ReconcileCall> calls_;
    std::vector<ReconcileAction> answers_;
    std::size_t asked_ = 0;
};

// ------------------------------------------------------------------ runner

std::string ModelFailure::signature() const {
    // A message is "<step text>: <detail>"; the signature keeps the step's first word, ": " and
    // the detail's first word. E.g. "edit e3 12: raised X" gives "edit: raised"; "at the end:
    // table row 3 ..." gives "at: table". A message with no ": " is its own signature.
    std::size_t colon = message.find(": ");
    if (colon == std::string::npos) return message;
    std::size_t op = message.find(' ');
    std::size_t what = message.find(' ', colon + 2);
    return message.substr(0, std::min(op, colon)) +
           message.substr(colon, what == std::string::npos ? what : what - colon);
}

// Each run restores the baseline and builds a new Session, so runs do not depend on one another. A
// step failure records its index; the end check and any exception escaping the session record
// ops.size().
std::optional<ModelFailure> ModelRunner::run(const std::vector<Op>& ops) {
    try {
        backend_.restoreBaseline();
        Session session(backend_);
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (std::string d = session.step(ops[i]); !d.empty()) return ModelFailure{i, ops[i].text() + ": " + d};
        }
        if (std::string d = session.finish(); !d.empty()) return ModelFailure{ops.size(), "at the end: " + d};
    } catch (const std::exception& e) {
        return ModelFailure{ops.size(), std::string("the run could not go on: ") + e.what()};
    }
    return std::nullopt;
}

std::vector<Op> ModelRunner::shrink(std::vector<Op> ops, const ModelFailure& failure, int maxRuns) {
    // Steps after the failing one are dropped first; the failing step itself is kept.
    if (failure.step < ops.size()) ops.resize(failure.step + 1);
    const std::string signature = failure.signature();
    int runs = 0;
    // Chunks start at half the sequence. Each chunk is removed in turn and the removal is kept
    // when the failure keeps its signature. A pass that removes nothing halves the chunk, and the
    // loop stops when a pass of size 1 removes nothing or maxRuns runs are used. E.g. 10 steps try
    // chunks of 5, then 2, then 1.
    std::size_t chunk = std::max<std::size_t>(ops.size() / 2, 1);
    while (runs < maxRuns) {
        bool dropped = false;
        for (std::size_t start = 0; start < ops.size() && runs < maxRuns;) {
            std::vector<Op> candidate = ops;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                            candidate.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, ops.size())));
            ++runs;
            std::optional<ModelFailure> still = run(candidate);
            // After a drop start stays put, because the next chunk has moved into place.
            if (still && still->signature() == signature) {
                // The shorter sequence may fail earlier, so steps after its new failing step are
                // cut as well.
                if (still->step < candidate.size()) candidate.resize(still->step + 1);
                ops = std::move(candidate);
                dropped = true;
            } else {
                start += chunk;
            }
        }
        if (!dropped) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return ops;
}

}  // namespace corvane::test
