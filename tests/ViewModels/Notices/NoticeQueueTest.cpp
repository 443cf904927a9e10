#include "UI/ViewModels/Notices/NoticeQueue.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {
// A notice named by its tier's letter and a number: "P1" call, "F1" failure, "O1" ordinary.
struct Item {
    QString name;
    NoticeTier queueTier() const {
        return name.startsWith('P')   ? NoticeTier::call
               : name.startsWith('F') ? NoticeTier::failure
                                      : NoticeTier::ordinary;
    }
    bool operator==(const Item&) const = default;
};
using Queue = NoticeQueue<Item>;

QList<Item> items(const QStringList& names) {
    QList<Item> list;
    for (const QString& name : names)
        list.append({name});
    return list;
}
QStringList names(const QList<Item>& list) {
    QStringList out;
    for (const Item& item : list)
        out << item.name;
    return out;
}
} // namespace

TEST(NoticeQueue, Admission) {
    const Item call{"P"}, failure{"F"}, ordinary{"O"};
    struct Case {
        Item incoming;
        const Item* showing;
        bool pending;
        Queue::Admission expected;
    };
    for (const Case& c : {
             Case{call, nullptr, false, Queue::Admission::showNow},
             Case{ordinary, nullptr, false, Queue::Admission::showNow},
             Case{failure, nullptr, true, Queue::Admission::wait},
             Case{call, &call, true, Queue::Admission::wait},
             Case{call, &call, false, Queue::Admission::replace},
             Case{call, &failure, false, Queue::Admission::displace},
             Case{call, &ordinary, false, Queue::Admission::displace},
             Case{failure, &ordinary, false, Queue::Admission::wait},
             Case{ordinary, &call, false, Queue::Admission::wait},
         })
        EXPECT_EQ(Queue::admission(c.incoming, c.showing, c.pending), c.expected)
            << c.incoming.name.toStdString();
}

TEST(NoticeQueue, InsertionOverflowAndReadmission) {
    struct Case {
        QStringList waiting;
        bool readmit;
        QString element;
        QStringList after;
        QStringList dropped;
    };
    const Case cases[] = {
        {{"O1", "O2", "O3"}, false, "O4", {"O2", "O3", "O4"}, {"O1"}},
        {{"F1", "F2", "F3"}, false, "O1", {"F1", "F2", "F3"}, {"O1"}},
        {{"F1", "F2", "F3", "F4"}, false, "F5", {"F1", "F2", "F3", "F4", "F5"}, {}},
        {{"P1", "F1", "O1"}, false, "P2", {"P1", "P2", "F1", "O1"}, {}},
        {{"P1", "P2", "F1", "O1"}, false, "F2", {"P1", "P2", "F1", "F2", "O1"}, {}},
        {{"P1", "F1", "O1"}, true, "O2", {"P1", "F1", "O2", "O1"}, {}},
        {{"P1", "F1", "O1"}, true, "F2", {"P1", "F2", "F1", "O1"}, {}},
        {{"P1", "F1", "O1"}, true, "P2", {"P2", "P1", "F1", "O1"}, {}},
        {{"O1", "O2", "O3"}, true, "O0", {"O0", "O1", "O2", "O3"}, {}},
        {{"O0", "O1", "O2", "O3"}, false, "P1", {"P1", "O1", "O2", "O3"}, {"O0"}},
    };
    for (const Case& c : cases) {
        Queue queue;
        queue.waiting = items(c.waiting);
        QList<Item> dropped;
        if (c.readmit)
            queue.readmitAtHead({c.element});
        else
            dropped = queue.admit({c.element});
        EXPECT_EQ(names(queue.waiting), c.after) << c.element.toStdString();
        EXPECT_EQ(names(dropped), c.dropped) << c.element.toStdString();
    }
}
