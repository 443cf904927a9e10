#pragma once

#include <QList>

#include <optional>

namespace corvane {

enum class NoticeTier { call, failure, ordinary };

// The waiting line of in-app notices, ordered by tier (call notices, failures, then the rest) and
// holding at most three non-call notices while ordinary ones can be dropped. T gives queueTier().
template <class T> class NoticeQueue {
public:
    using Tier = NoticeTier;
    enum class Admission { showNow, wait, replace, displace };

    QList<T> waiting;

    static Admission admission(const T& incoming, const T* showing, bool swapPending) {
        if (swapPending)
            return Admission::wait;
        if (!showing)
            return Admission::showNow;
        if (incoming.queueTier() == Tier::call)
            return showing->queueTier() == Tier::call ? Admission::replace : Admission::displace;
        return Admission::wait;
    }

    // Inserts at the tail of the element's tier; the elements the overflow rule removed, oldest first.
    QList<T> admit(T element) {
        const Tier tier = element.queueTier();
        const qsizetype at = firstIndex([tier](Tier t) {
            return tier == Tier::call ? t != Tier::call : tier == Tier::failure ? t == Tier::ordinary : false;
        });
        waiting.insert(at, std::move(element));
        return dropOverflow();
    }

    // Puts an element that was pushed aside back at the head of its tier; drops nothing.
    void readmitAtHead(T element) {
        const Tier tier = element.queueTier();
        const qsizetype at = firstIndex([tier](Tier t) {
            return tier == Tier::call ? true : tier == Tier::failure ? t != Tier::call : t == Tier::ordinary;
        });
        waiting.insert(at, std::move(element));
    }

private:
    template <class Predicate> qsizetype firstIndex(Predicate matches) const {
        for (qsizetype i = 0; i < waiting.size(); ++i) {
            if (matches(waiting[i].queueTier()))
                return i;
        }
        return waiting.size();
    }

    QList<T> dropOverflow() {
        QList<T> dropped;
        for (;;) {
            qsizetype nonCall = 0;
            for (const T& element : waiting)
                nonCall += element.queueTier() != Tier::call ? 1 : 0;
            if (nonCall < 4)
                break;
            const qsizetype ordinary = firstIndex([](Tier t) { return t == Tier::ordinary; });
            if (ordinary == waiting.size())
                break;
            dropped.append(waiting.takeAt(ordinary));
        }
        return dropped;
    }
};

} // namespace corvane
