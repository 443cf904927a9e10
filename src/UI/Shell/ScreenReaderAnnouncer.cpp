#include "UI/ScreenReaderAnnouncer.h"

#include "Support/Announcements.h"

namespace corvane {

void ScreenReaderAnnouncer::post(const Announcement& announcement) {
    Announcements::post(announcement.text, announcement.priority == Announcement::Priority::high
                                               ? Announcements::highPriority
                                               : Announcements::lowPriority);
}

} // namespace corvane
