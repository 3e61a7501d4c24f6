#pragma once

// The operations of the data-set model test: one step of a sequence a
// client data set on pvdMain goes through, written as a line of words so
// that a failing sequence can be printed, read back and replayed:
//
//   open COND ORDER PACKET   data request and open (COND: none, All, nothing,
//                            F01, F02, F03cap10; ORDER: key, name, cap, capdesc;
//                            PACKET: rows per packet, -1 for all)
//   reopen                   close and open with the same request
//   first | last | next | prior | moveby N | recno N | packet
//   locate KEY
//   append KEY FACTORY CAP NAME | insert KEY FACTORY CAP NAME
//   edit NAME CAP            edit the current record (FLAG one up, as a client stamps it)
//   post | cancel | delete | revert | cancelupdates | merge
//   apply MAXERRORS ACTIONS  ACTIONS: the reconcile answers in turn, e.g. skip,cancel
//   index on | index off     a client-side index on MB004;MB001;MB002
//   other-edit KEY NAME      another user saves a new name (FLAG one up)
//   other-touch KEY NAME     another user saves a new name and leaves FLAG alone (a
//                            provider that stamps FLAG moves it on all the same)
//   other-delete KEY | other-insert KEY FACTORY CAP NAME

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test::model {

enum class OpKind {
    Open,
    Reopen,
    First,
    Last,
    Next,
    Prior,
    MoveBy,
    RecNo,
    Packet,
    Locate,
    Append,
    Insert,
    Edit,
    Post,
    Cancel,
    Delete,
    Revert,
    CancelUpdates,
    Merge,
    Apply,
    Index,
    OtherEdit,
    OtherTouch,
    OtherDelete,
    OtherInsert,
};

struct Op {
    OpKind kind = OpKind::First;
    std::vector<std::string> args;

    const std::string& arg(std::size_t i) const { return args.at(i); }
    int number(std::size_t i) const;
    std::string text() const;
};

// Ops separated by ';' or new lines; raises std::invalid_argument naming
// the op it cannot read.
std::vector<Op> parseOps(std::string_view script);
std::string scriptOf(const std::vector<Op>& ops);

// A random sequence, the same for the same seed: it starts by opening.
std::vector<Op> randomOps(std::uint64_t seed, int count);

// The texts an open sends.
std::string conditionText(std::string_view name);
std::string orderText(std::string_view name);

}  // namespace corvane::test::model
