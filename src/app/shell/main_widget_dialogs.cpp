// The dialogs, menus and clipboard the window offers App.
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include "app/shell/desktop.h"
#include "app/shell/main_widget.h"

namespace brisvel {
namespace {

QString to_q(const std::string& text) { return QString::fromStdString(text); }

QStringList name_filters(const std::vector<FileFilter>& filters) {
  QStringList out;
  // Each filter yields one Qt filter string, and callers join them with ";;" as QFileDialog
  // expects.
  for (const auto& f : filters) out << to_q(f.qt_filter());
  return out;
}

void fill_menu(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuItem::Kind::Submenu:
        // Recurses into the children. The submenu is created by addMenu with the parent menu as
        // its owner.
        fill_menu(*menu.addMenu(to_q(item.label)), item.children);
        break;
      case MenuItem::Kind::Command: {
        QAction* action = menu.addAction(to_q(item.text()));
        // The command id is stored in the action's data, and show_menu reads it back from the
        // chosen action.
        action->setData(item.command);
        action->setEnabled(item.enabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        break;
      }
    }
  }
}

}  // namespace

void MainWidget::script_answers(std::deque<std::string> answers,
                                std::function<void(const char*)> on_unanswered) {
  // Any value, even an empty deque, switches every dialog to scripted answers. With an empty one,
  // on_unanswered runs at the first dialog.
  answers_ = std::move(answers);
  on_unanswered_ = std::move(on_unanswered);
}

std::optional<std::string> MainWidget::scripted_answer(const char* what) {
  // Called only from branches where answers_ is set. Answers are consumed strictly in order, one
  // per dialog of any kind.
  if (answers_->empty()) {
    if (on_unanswered_) on_unanswered_(what);
    return std::nullopt;
  }
  std::string answer = std::move(answers_->front());
  answers_->pop_front();
  return answer;
}

std::vector<std::filesystem::path> MainWidget::ask_open_files(const OpenDialogSetup& setup) {
  if (answers_) {
    auto answer = scripted_answer("an open dialog");
    // An empty answer stands for cancelling. Otherwise it gives exactly one path, even when the
    // dialog allows several files.
    if (!answer || answer->empty()) return {};
    return {std::filesystem::path(*answer)};
  }
  const QStringList filters = name_filters(setup.filters);
  QStringList chosen;
  if (setup.multiple)
    chosen = QFileDialog::getOpenFileNames(this, QString(), QString(), filters.join(";;"));
  else if (QString one = QFileDialog::getOpenFileName(this, QString(), QString(), filters.join(";;"));
           !one.isEmpty())
    chosen << one;
  std::vector<std::filesystem::path> paths;
  for (const QString& name : chosen) paths.emplace_back(QFile::encodeName(name).toStdString());
  return paths;
}

std::optional<std::filesystem::path> MainWidget::ask_output_path(const OutputDialogSetup& setup) {
  if (answers_) {
    auto answer = scripted_answer("a save dialog");
    // The text "cancel", an empty answer, or no answer left all mean the dialog was dismissed.
    if (!answer || answer->empty() || *answer == "cancel") return std::nullopt;
    return std::filesystem::path(*answer);
  }
  // A folder step shows a directory chooser instead, and no filter or suffix applies.
  if (setup.folder) {
    const QString folder = QFileDialog::getExistingDirectory(
        this, to_q(setup.title), QFile::decodeName(setup.directory.c_str()));
    if (folder.isEmpty()) return std::nullopt;
    return std::filesystem::path(QFile::encodeName(folder).toStdString());
  }
  // Qt's own dialog appends the default suffix before it checks for an existing
  // file, so a name typed without ".pdf" is still asked about before overwriting.
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(to_q(setup.filter.qt_filter()));
  dialog.setDefaultSuffix(to_q(setup.suffix));
  dialog.setDirectory(QFile::decodeName(setup.directory.c_str()));
  // Preselects the proposed file name inside the starting directory.
  dialog.selectFile(to_q(setup.file_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

bool MainWidget::ask_yes_no(const std::string& text) {
  // Only the exact answer "yes" counts. Anything else, or no answer left, means no.
  if (answers_) return scripted_answer("a question") == std::optional<std::string>("yes");
  // No is the default button, so pressing Enter alone declines.
  return QMessageBox::warning(this, "brisvel", to_q(text), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

void MainWidget::show_information(const std::string& caption, const std::string& text) {
  if (answers_) {
    // A message still uses up one answer, which keeps the later answers lined up with their
    // dialogs.
    scripted_answer("a message");
    return;
  }
  QMessageBox::information(this, to_q(caption), to_q(text));
}

std::optional<CommandId> MainWidget::show_menu(const MenuModel& model, double x, double y) {
  if (answers_) {
    auto answer = scripted_answer("a menu");
    if (!answer) return std::nullopt;
    // atoi gives 0 for text that is not a number, and any id that is 0 or negative means nothing
    // was chosen.
    const int id = std::atoi(answer->c_str());
    return id > 0 ? std::optional<CommandId>(CommandId(id)) : std::nullopt;
  }
  QMenu menu(this);
  fill_menu(menu, model.items);
  const double dpr = devicePixelRatioF();
  // App's coordinates are device pixels, so dividing by the ratio turns them back into widget
  // coordinates before they are mapped to the screen. For example, x 300 at ratio 2 opens the menu
  // at widget x 150. The int conversion truncates.
  QAction* chosen = menu.exec(mapToGlobal(QPoint(int(x / dpr), int(y / dpr))));
  // A dismissed menu gives a null action, and an action without data gives no command.
  if (!chosen || !chosen->data().isValid()) return std::nullopt;
  return CommandId(chosen->data().toUInt());
}

void MainWidget::set_text_input(bool enabled) {
  setAttribute(Qt::WA_InputMethodEnabled, enabled);
  // Asking the input method to re-query ImEnabled makes it start or stop at once, rather than
  // waiting for the next focus change.
  if (QInputMethod* method = QGuiApplication::inputMethod()) method->update(Qt::ImEnabled);
}

std::optional<Rgb> MainWidget::ask_colour(Rgb initial) {
  if (answers_) {
    auto answer = scripted_answer("a colour");
    // A scripted colour is any name QColor accepts, such as a hex string. An invalid name, or no
    // answer left, cancels.
    const QColor scripted = answer ? QColor(QString::fromStdString(*answer)) : QColor();
    if (!scripted.isValid()) return std::nullopt;
    return Rgb{uint8_t(scripted.red()), uint8_t(scripted.green()), uint8_t(scripted.blue())};
  }
  // The custom colours start white every time, so none is left from another document.
  for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
  const QColor chosen = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), this);
  // A cancelled dialog returns an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return Rgb{uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())};
}

std::u16string MainWidget::clipboard_text() {
  return QGuiApplication::clipboard()->text().toStdU16String();
}

void MainWidget::set_clipboard_text(const std::string& utf8) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

void MainWidget::set_full_screen(bool on) {
  on ? screen_.enter(*this) : screen_.leave(*this);
}

void MainWidget::bring_to_front() {
  // Clears only the minimised flag, so a maximised or full-screen state is kept, then raises the
  // window and asks for focus.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

}  // namespace brisvel
