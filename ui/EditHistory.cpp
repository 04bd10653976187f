/*
 * Records edits of the in-memory image as undo steps and keeps two menu actions in line with them.
 * The caller changes the image first; Record then compares it with the bytes from before and
 * pushes the difference on the undo stack. Undo and redo put those bytes into the image and call
 * the refresh callback. The stack's index and clean signals rename and enable the actions, and its
 * clean point marks what was last written.
 */
#include "ui/EditHistory.h"

#include "ui/Window.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>

#include <utility>

namespace {

// One step: the bytes it changed. Pushing it runs redo, which the edit itself has done already.
class ImageStep : public QUndoCommand
{
public:
    // Image and Shown are references held for the step's whole life; Shown refers to the member of
    // the EditHistory whose stack owns the step.
    ImageStep(savedata::SaveImage &image, savedata::ImageEdit edit, const QString &name, int merge,
              const std::function<void()> &shown)
        : QUndoCommand(name), Image(image), Edit(std::move(edit)), Merge(merge), Shown(shown)
    {}

    void undo() override { Put(false); }
    void redo() override
    {
        // QUndoStack::push calls redo at once. The flag swallows that one call; later calls, after
        // an undo, apply the edit.
        if (Done) {
            Done = false; // the edit made its change before it was recorded
            return;
        }
        Put(true);
    }
    int id() const override { return Merge; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // The stack offers a step for merging only when both ids are equal and not -1, so the cast
        // holds. A field going 5 to 6 and then 6 to 7 becomes one step, 5 to 7; going back to 5
        // instead leaves an empty edit.
        const auto *next = static_cast<const ImageStep *>(other);
        Edit = savedata::MergeEdits(Edit, next->Edit);
        // Stepped back to where it began: the step goes.
        setObsolete(Edit.empty());
        return true;
    }

private:
    void Put(bool forward)
    {
        savedata::ApplyEdit(Image, Edit, forward);
        Shown();
    }

    savedata::SaveImage &Image;
    savedata::ImageEdit Edit;
    int Merge;
    const std::function<void()> &Shown;
    bool Done = true;
};

QString WithKey(const QString &text, QKeyCombination keys)
{
    return text + QLatin1Char('\t') + QKeySequence(keys).toString(QKeySequence::NativeText);
}

} // namespace

EditHistory::EditHistory(savedata::SaveImage &image, std::function<void()> shown, QObject *parent)
    : QObject(parent), Stack(this), Image(image), Shown(std::move(shown)),
      UndoEntry(new QAction(this)), RedoEntry(new QAction(this))
{
    UndoEntry->setObjectName(QStringLiteral("UndoEntry"));
    RedoEntry->setObjectName(QStringLiteral("RedoEntry"));
    connect(UndoEntry, &QAction::triggered, this, [this] { RunHandler([this] { Undo(); }); });
    connect(RedoEntry, &QAction::triggered, this, [this] { RunHandler([this] { Redo(); }); });
    connect(&Stack, &QUndoStack::indexChanged, this, &EditHistory::Name);
    connect(&Stack, &QUndoStack::cleanChanged, this, &EditHistory::Name);
    Name();
}

void EditHistory::Record(const savedata::ImageBytes &before, const QString &name, int merge)
{
    savedata::ImageEdit edit = savedata::EditSince(before, Image);
    if (edit.empty())
        return;
    Stack.push(new ImageStep(Image, std::move(edit), name, merge, Shown));
    Name(); // a merged step keeps the index
}

void EditHistory::StartOver()
{
    // Clearing also makes the empty stack clean, so no edits count as unsaved.
    Stack.clear();
    Name();
}

void EditHistory::MarkWritten()
{
    Stack.setClean();
}

// The step's name follows the verb, for the menu and for a screen reader reading it.
void EditHistory::Name()
{
    const auto named = [](const QString &verb, const QString &step) {
        return step.isEmpty() ? verb : verb + QStringLiteral(": ") + step;
    };
    UndoEntry->setText(
        WithKey(named(QStringLiteral("元に戻す"), Stack.undoText()), Qt::CTRL | Qt::Key_Z));
    RedoEntry->setText(WithKey(named(QStringLiteral("やり直す"), Stack.redoText()),
                               Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    UndoEntry->setEnabled(Stack.canUndo());
    RedoEntry->setEnabled(Stack.canRedo());
}
