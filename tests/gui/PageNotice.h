#pragma once

#include "notify/NoticeProtocol.h"

#include <QString>

// A notice as a page writes it to its console, as the notice routing hands it to the bridge: parsed, or
// null when it does not parse.
inline nlohmann::json pageNotice(const QString &consoleLine)
{
    return notify::parseNoticePayload(consoleLine).value_or(nlohmann::json());
}
