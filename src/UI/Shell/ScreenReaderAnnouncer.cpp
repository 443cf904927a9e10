#include "UI/Shell/ScreenReaderAnnouncer.h"

#include "Support/Desktop/Announcements.h"

namespace corvane {

void ScreenReaderAnnouncer::post(const Announcement& announcement) {
    Announcements::post(announcement.text, announcement.priority == Announcement::Priority::high
                                               ? Announcements::highPriority
                                               : Announcements::lowPriority);
}

} // namespace corvane
