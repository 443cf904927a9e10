#pragma once

#include "AppModel/Surfaces.h"

namespace corvane {

// The model's announcements, handed to the screen reader through Announcements (and logged there).
class ScreenReaderAnnouncer final : public Announcer {
public:
    void post(const Announcement& announcement) override;
};

} // namespace corvane
