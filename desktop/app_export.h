/*
 * Switches BRIVANE_APP_EXPORT between exporting, while BRIVANE_APP_LIBRARY is defined, and
 * importing.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(BRIVANE_APP_LIBRARY)
#define BRIVANE_APP_EXPORT Q_DECL_EXPORT
#else
#define BRIVANE_APP_EXPORT Q_DECL_IMPORT
#endif
