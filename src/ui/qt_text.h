#pragma once

#include <QString>

#include <string_view>

namespace tevlo::ui {

// UTF-8 text as Qt wants it, at the edge between the plain modules and Qt.
inline QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tevlo::ui
