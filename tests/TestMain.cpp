// One main for every test executable: a single application object for the whole process (offscreen
// where it has a GUI) and a temporary home of its own for each test. Each executable gets the least
// application its layer needs: the model's tests a QCoreApplication, the application model's a
// QGuiApplication, the views' a QApplication.
#include "TestSupport.h"

#include "Platform/SystemLog.h"
#include "Support/Foundation/Log.h"

#if defined(CORVANE_TEST_WIDGETS)
#include "UI/Design/AppStyle.h"

#include <QApplication>
using TestApplication = QApplication;
#elif defined(CORVANE_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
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
    corvane::Log::setSystemSink(&corvane::SystemLog::write);
    TestApplication app(argc, argv);
#if defined(CORVANE_TEST_WIDGETS)
    // The views are drawn as the application draws them.
    corvane::Design::AppStyle::install();
#endif
    testing::UnitTest::GetInstance()->listeners().Append(new TemporaryHome);
    return RUN_ALL_TESTS();
}
