#include "UI/Design/DisplayOptions.h"

#include "Platform/DisplaySettings.h"
#include "UI/Design/DisplayOptionsSource.h"

namespace corvane {

DisplayOptions DisplayOptions::forcedBy(const QProcessEnvironment& environment) {
    const auto flag = [&](const char* name) {
        return environment.contains(QLatin1String(name)) && environment.value(QLatin1String(name)) == "1";
    };
    return {flag("CORVANE_TEST_REDUCE_MOTION"), flag("CORVANE_TEST_INCREASE_CONTRAST"),
            flag("CORVANE_TEST_REDUCE_TRANSPARENCY"), flag("CORVANE_TEST_BUTTON_SHAPES")};
}

DisplayOptions DisplayOptions::forced() {
    static const DisplayOptions once = forcedBy(QProcessEnvironment::systemEnvironment());
    return once;
}

DisplayOptions DisplayOptions::current() {
    return DisplayOptionsSource::current().options();
}

DisplayOptions DisplayOptions::of(const DisplaySettings& desktop) {
    const auto values = desktop.values();
    return {values.reducesMotion, values.increasesContrast, values.reducesTransparency,
            values.showsButtonShapes};
}

DisplayOptions DisplayOptions::operator|(const DisplayOptions& other) const {
    return {reducesMotion || other.reducesMotion, increasesContrast || other.increasesContrast,
            reducesTransparency || other.reducesTransparency, showsButtonShapes || other.showsButtonShapes};
}

} // namespace corvane
