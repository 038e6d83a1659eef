/*
 * Defines the version text, which the header's extern makes linkable elsewhere.
 */
#include "app/Surum.h"

const QString Surum = QStringLiteral("1.02.06");
