// The stored pill position: its key, its text form and the tolerant reading of it.
#include "UI/ViewModels/Pill/PillPosition.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(PillPosition, ReadsTwoFiniteNumbersAmongAnythingElse) {
    struct Case {
        const char* text;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"1184.0,64.0", QPointF(1184, 64)},
        {",1184,,64,", QPointF(1184, 64)},
        {"x,1184,64", QPointF(1184, 64)},
        {"-12.5,1e3", QPointF(-12.5, 1000)},
        {"1184", std::nullopt},
        {"1184,64,2", std::nullopt},
        {" 1184,64", std::nullopt},
        {"1184,64 ", std::nullopt},
        {"", std::nullopt},
        {"nan,64", std::nullopt},
        {"inf,64", std::nullopt},
        {"1184,1e400", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PillPosition::parse(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PillPosition, WritesTheShortestTextThatReadsBackAndKeysByScreen) {
    EXPECT_EQ(PillPosition::format({1184, 64}), "1184.0,64.0");
    EXPECT_EQ(PillPosition::format({1183.5, -0.25}), "1183.5,-0.25");
    for (const QPointF point : {QPointF(1183.5, 64), QPointF(0.1, 1.0 / 3.0), QPointF(-7, 1e21)})
        EXPECT_EQ(PillPosition::parse(PillPosition::format(point)), point)
            << PillPosition::format(point).toStdString();
    EXPECT_EQ(PillPosition::key(QStringLiteral("HDMI-1")), "pillPosition.HDMI-1");
    EXPECT_EQ(PillPosition::key(QString()), "pillPosition.default");
    EXPECT_EQ(PillPosition::key(std::nullopt), "pillPosition.default");
}
