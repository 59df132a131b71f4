/*
 * Owns the process's QApplication for the life of a TGuiRuntime; the static calls query or extend
 * that application.
 */
#include "platform/gui/gui_runtime.h"

#include <QApplication>
#include <QByteArray>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/kernel/application.h"

TGuiRuntime::TGuiRuntime(int& argc, char** argv) {
  // Qt picks its platform while QApplication is constructed, so the variable must be set first; a
  // QT_QPA_PLATFORM already given wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  app_ = std::make_unique<QApplication>(argc, argv);
  app_->setQuitOnLastWindowClosed(false);
}

TGuiRuntime::~TGuiRuntime() {
  // Widgets must be gone before the QApplication is, so the components go first.
  if (Application != nullptr) Application->DestroyComponents();
  app_.reset();
}

const char* TGuiRuntime::PlatformName() {
  // Static, so the returned pointer outlives the call; the next call overwrites it.
  static QByteArray name;
  name = QGuiApplication::platformName().toUtf8();
  return name.constData();
}

bool TGuiRuntime::LoadQtTranslations(const char* Language) {
  if (QCoreApplication::instance() == nullptr) return false;
  // One translator per process and language; it lives as long as the application object.
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QLocale locale(QString::fromLatin1(Language));
  // "de" looks for qtbase_de.
  if (!translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}
