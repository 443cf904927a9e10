#include "Support/App/SystemAudioProof.h"
#include "Platform/BuildIdentity.h"
#include "Support/App/AppPreferences.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QJsonObject evidence(const AppPreferences& preferences) {
    const auto stored = preferences.value(SystemAudioProof::evidenceKey);
    return stored ? QJsonDocument::fromJson(stored->toByteArray()).object() : QJsonObject{};
}
const Date first = dateFromSecondsSince1970(1'800'000'000);
const Date later = dateFromSecondsSince1970(1'800'000'900);
} // namespace

TEST(SystemAudioProof, TheFirstCaptureIsStoredOnceAndHoldsForTheSameBuild) {
    AppPreferences preferences(PreferenceStore::memory());
    {
        SystemAudioProof proof(preferences, QString("build-a"));
        EXPECT_FALSE(proof.hasHistoricalCapture());
        proof.recordSuccessfulCapture(first);
        proof.recordSuccessfulCapture(later);
        EXPECT_TRUE(proof.hasHistoricalCapture());
    }
    EXPECT_EQ(evidence(preferences).value("identity").toString(), "build-a");
    EXPECT_DOUBLE_EQ(evidence(preferences).value("observedAt").toDouble(), 1'800'000'000 - 978'307'200.0)
        << "the first capture, in seconds since 2001";

    EXPECT_TRUE(SystemAudioProof(preferences, QString("build-a")).hasHistoricalCapture());
    SystemAudioProof rebuilt(preferences, QString("build-b"));
    EXPECT_FALSE(rebuilt.hasHistoricalCapture()) << "another build";
    rebuilt.recordSuccessfulCapture(later);
    EXPECT_EQ(evidence(preferences).value("identity").toString(), "build-b");
}

TEST(SystemAudioProof, UnreadableEvidenceAndUnknownBuildsProveNothing) {
    for (const QByteArray& stored :
         {QByteArray("not json"), QByteArray(R"({"identity": "build-a"})"),
          QByteArray(R"({"identity": 7, "observedAt": 1})"), QByteArray("[1, 2]")}) {
        AppPreferences preferences(PreferenceStore::memory());
        preferences.setValue(SystemAudioProof::evidenceKey, stored);
        EXPECT_FALSE(SystemAudioProof(preferences, QString("build-a")).hasHistoricalCapture())
            << stored.toStdString();
    }
    AppPreferences preferences(PreferenceStore::memory());
    SystemAudioProof unknown(preferences, std::nullopt);
    unknown.recordSuccessfulCapture(first);
    EXPECT_TRUE(unknown.hasHistoricalCapture()) << "for this run";
    EXPECT_FALSE(preferences.value(SystemAudioProof::evidenceKey)) << "never stored";
}

TEST(SystemAudioProof, TheQAOverrideIgnoresStoredEvidenceButNotANewCapture) {
    qputenv("CORVANE_TEST_SYSTEM_AUDIO_PROOF", "unconfirmed");
    AppPreferences preferences(PreferenceStore::memory());
    SystemAudioProof(preferences, QString("build-a")).recordSuccessfulCapture(first);
    SystemAudioProof proof(preferences, QString("build-a"));
    EXPECT_FALSE(proof.hasHistoricalCapture());
    proof.recordSuccessfulCapture(later);
    EXPECT_TRUE(proof.hasHistoricalCapture());
}

TEST(SystemAudioProof, TheBuildIdentityNamesTheExecutableAndItsBuild) {
    const auto app = BuildIdentity::of(CORVANE_BIN_DIR "/corvane-app");
    const auto tool = BuildIdentity::of(CORVANE_BIN_DIR "/corvane");
    ASSERT_TRUE(app && tool);
    EXPECT_TRUE(app->contains("/corvane-app|build-id:")) << app->toStdString();
    EXPECT_NE(*app, *tool);

    const QString script = test::home() + "/tool.sh";
    test::writeFile(script, "#!/bin/sh\n");
    const auto before = BuildIdentity::of(script);
    test::writeFile(script, "#!/bin/sh\nexit 1\n");
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->contains("|sha256:"));
    EXPECT_NE(BuildIdentity::of(script), before) << "a changed executable proves itself again";
    EXPECT_FALSE(BuildIdentity::of(test::home() + "/missing"));
    EXPECT_FALSE(BuildIdentity::elfBuildID(QByteArray("\x7f"
                                                      "ELF garbage")));
    EXPECT_TRUE(BuildIdentity::current());
}
