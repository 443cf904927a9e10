#include "Support/Locks/RecordingLease.h"

#include "Support/Locks/LockOwner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QString folder() {
    const QString path = test::home() + QStringLiteral("/calls/c1");
    QDir().mkpath(path);
    return path;
}
} // namespace

TEST(RecordingLease, WritesThisProcessWithItsTokenAndRemovesItOnRelease) {
    auto lease = RecordingLease::take(folder());
    ASSERT_TRUE(lease) << lease.error().toStdString();
    const QString token = (*lease)->token();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(token)
                    .hasMatch());
    EXPECT_TRUE(RecordingLease::holdsToken(token));

    const QByteArray bytes = test::readFile((*lease)->path());
    EXPECT_FALSE(bytes.contains(' ') || bytes.contains('\n'));
    LockOwner expected = ProcessIdentity::current();
    expected.token = token;
    EXPECT_EQ(LockFile::read((*lease)->path()), LockFile::Contents::of(expected));

    (*lease)->release();
    EXPECT_FALSE(QFile::exists((*lease)->path()));
    EXPECT_FALSE(RecordingLease::holdsToken(token));
    (*lease)->release();
}

TEST(RecordingLease, ASecondLeaseFailsAndLeavesTheFirstUntouched) {
    auto first = RecordingLease::take(folder());
    ASSERT_TRUE(first);
    const QByteArray before = test::readFile((*first)->path());

    auto second = RecordingLease::take(folder());
    EXPECT_FALSE(second);
    EXPECT_EQ(test::readFile((*first)->path()), before);
    EXPECT_TRUE(RecordingLease::holdsToken((*first)->token()));

    EXPECT_FALSE(RecordingLease::take(test::home() + "/calls/missing"));
}

TEST(RecordingLease, ReleaseKeepsAFileThatIsNotItsOwn) {
    const QByteArray foreign[] = {
        LockOwner{.pid = 1, .token = "00000000-0000-0000-0000-000000000000"}.encode(),
        LockOwner{.pid = 1}.encode(),
        "4242\n",
        "garbage",
    };
    for (const QByteArray& replacement : foreign) {
        auto lease = RecordingLease::take(folder());
        ASSERT_TRUE(lease);
        ASSERT_TRUE(test::writeFile((*lease)->path(), replacement));
        (*lease)->release();
        EXPECT_EQ(test::readFile((*lease)->path()), replacement);
        EXPECT_FALSE(RecordingLease::holdsToken((*lease)->token()));
        QFile::remove((*lease)->path());
    }

    auto lease = RecordingLease::take(folder());
    ASSERT_TRUE(lease);
    QFile::remove((*lease)->path());
    (*lease)->release();
    EXPECT_FALSE(RecordingLease::holdsToken((*lease)->token()));
}
