#include "Platform/FileStamp.h"
#include "Platform/FolderFiles.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace corvane;

TEST(FileStamp, TimesBeyondSixtyFourBitsOfNanosecondsKeepTheirOrder) {
    const QString now = test::home() + "/now";
    ASSERT_TRUE(test::writeFile(now, "x"));
    const auto present = fileStamp(now);
    ASSERT_TRUE(present);
    const struct {
        const char* label;
        time_t seconds;
        bool later;
    } cases[] = {
        {"the year 2300", time_t(10'413'792'000), true},
        {"the year 1600", time_t(-11'676'096'000), false},
    };
    int kept = 0;
    for (const auto& c : cases) {
        const QString path = test::home() + "/" + c.label;
        ASSERT_TRUE(test::writeFile(path, "x"));
        const struct timespec times[2] = {{c.seconds, 0}, {c.seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        if (info.st_mtim.tv_sec != c.seconds)
            continue; // ext4 keeps 1901 to 2446
        ++kept;
        const auto stamp = fileStamp(path);
        ASSERT_TRUE(stamp) << c.label;
        EXPECT_EQ(stamp->modifiedNanos > present->modifiedNanos, c.later) << c.label;
        EXPECT_EQ(stamp->modified() > present->modified(), c.later) << c.label;
    }
    if (kept == 0)
        GTEST_SKIP() << "the file system keeps none of these times";
}

TEST(FolderFiles, StampsAndReadsLikeThePathFunctions) {
    const QString folder = test::home() + "/call";
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    QByteArray large(200'000, 'a');
    large[123'456] = 'b';
    ASSERT_TRUE(test::writeFile(folder + "/meta.json", "{\"id\": \"x\"}"));
    ASSERT_TRUE(test::writeFile(folder + "/large", large));
    ASSERT_TRUE(test::writeFile(folder + "/empty", ""));
    ASSERT_TRUE(QFile::link(folder + "/meta.json", folder + "/link"));

    const FolderFiles files(folder);
    ASSERT_TRUE(files.isOpen());
    const struct {
        const char* name;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"meta.json", QByteArray("{\"id\": \"x\"}")},
        {"large", large},
        {"empty", QByteArray()},
        {"link", QByteArray("{\"id\": \"x\"}")}, // followed, as the path functions do
        {"missing", std::nullopt},
        {"sub", std::nullopt}, // a folder is not a file to read
    };
    for (const auto& c : cases) {
        const QString path = folder + "/" + c.name;
        EXPECT_EQ(files.stamp(c.name), fileStamp(path)) << c.name;
        EXPECT_EQ(files.read(c.name), c.bytes) << c.name;
        EXPECT_EQ(readWholeFile(path), c.bytes) << c.name;
    }

    const FolderFiles none(folder + "/missing");
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(none.stamp("meta.json"));
    EXPECT_FALSE(none.read("meta.json"));
    const FolderFiles plainFile(folder + "/meta.json");
    EXPECT_FALSE(plainFile.isOpen()) << "a file is no folder";
}
