// Precompiled for the test programs: the suite's common headers and GoogleTest.
#pragma once

#include "cmake/pch/sources.h"

#include <gtest/gtest.h>
#if __has_include(<QWidget>)
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTemporaryDir>
#endif
