// One main for every test executable: a single offscreen QApplication for the whole process and
// a temporary home of its own for each test.
#include "TestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
class TemporaryHome : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        dir_ = std::make_unique<QTemporaryDir>();
        qputenv("CORVANE_HOME", dir_->path().toLocal8Bit());
        corvane::test::setHome(dir_->path());
    }
    void OnTestEnd(const testing::TestInfo&) override {
        corvane::test::setHome({});
        dir_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TemporaryHome);
    return RUN_ALL_TESTS();
}
