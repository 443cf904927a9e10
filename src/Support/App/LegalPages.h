#pragma once

#include <QUrl>

// The maker's web site, a setting of the build.
#ifndef CORVANE_LEGAL_HOST
#define CORVANE_LEGAL_HOST "corvane.tavlo.dev"
#endif

namespace corvane::LegalPages {

inline QUrl privacyPolicy() {
    return QUrl(QStringLiteral("https://" CORVANE_LEGAL_HOST "/privacy"));
}

inline QUrl termsOfService() {
    return QUrl(QStringLiteral("https://" CORVANE_LEGAL_HOST "/terms"));
}

} // namespace corvane::LegalPages
