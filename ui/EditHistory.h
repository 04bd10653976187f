#pragma once
// Undo and redo of the edits made in memory since the last load, and the one definition of
// unsaved edits: the undo stack away from its clean point.

#include "savedata/ImageEdit.h"
#include "savedata/SaveImage.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>

class QAction;

// Whether there are edits not yet written; handed to whatever must ask before dropping them.
using UnsavedEdits = std::function<bool()>;

class EditHistory : public QObject
{
    Q_OBJECT

public:
    // shown refreshes what the window shows from the image after an undo or a redo.
    EditHistory(savedata::SaveImage &image, std::function<void()> shown, QObject *parent = nullptr);

    // The image changed since before: one step named name. Steps of one field (merge >= 0)
    // made one after the other become one step. Nothing changed, no step.
    void Record(const savedata::ImageBytes &before, const QString &name, int merge = -1);
    // A load, a reload or a restore: a new history, clean.
    void StartOver();
    // A verified write: what the file holds now.
    void MarkWritten();

    bool HasUnsavedEdits() const { return !Stack.isClean(); }
    UnsavedEdits Unsaved() const
    {
        return [this] { return HasUnsavedEdits(); };
    }
    const QUndoStack &Steps() const { return Stack; }

    void Undo() { Stack.undo(); }
    void Redo() { Stack.redo(); }

    // Menu entries "元に戻す: <step>" and "やり直す: <step>", kept up to date, enabled only
    // when there is a step; the key is shown in the text, not bound.
    QAction *UndoAction() const { return UndoEntry; }
    QAction *RedoAction() const { return RedoEntry; }

private:
    void Name();

    QUndoStack Stack;
    savedata::SaveImage &Image;
    std::function<void()> Shown;
    QAction *UndoEntry = nullptr;
    QAction *RedoEntry = nullptr;
};
