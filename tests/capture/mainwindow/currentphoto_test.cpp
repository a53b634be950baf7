/*
 * Tests TCurrentPhoto: the photo the main window shows, its view state and the working-copy BMP
 * file that each view writes and `EndView` reads back. The fixture has a 60x50 near-white photo
 * with two distinct pixels, a smaller green new photo, a blank size and a frame. An observer
 * records the view left, the view reached and the picture at each change. The table test reaches
 * every starting view, applies every event, and checks view, picture, working-copy presence and
 * `File()` against the row. The other tests cover the loaded photo and its EXIF source, repeatable
 * marking, the BMP's row layout as an external tool reads it, and working copies that cannot be
 * written or read.
 */
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/windowstart.h"
#include "tests/capture/mainwindow/backgroundtest.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vimago;
using namespace vimago::test;

namespace {

const char* viewName(TPhotoView v)
{
    // Used only in trace messages; values outside the enum give "?".
    switch (v) {
    case TPhotoView::Normal:
        return "normal";
    case TPhotoView::Selection:
        return "selection";
    case TPhotoView::Probe:
        return "probe";
    case TPhotoView::Marking:
        return "marking";
    }
    return "?";
}

// The photo as each transition leaves it.
enum class Shown { Photo, Greyed, Marked, Edited, NewPhoto, Blank };

enum class Event {
    ReceiveCamera,
    Take,
    Clear,
    Blank,
    Edit,
    EnterSelection,
    EnterProbe,
    LeaveProbe,
    Mark,
    EndView
};

const char* eventName(Event e)
{
    // Indexed by the enum's value, so the order must match Event exactly; a new event needs its
    // name added here in the same place.
    const char* names[] = {"receive camera", "take", "clear",      "blank", "edit",
                           "enter selection", "enter probe", "leave probe", "mark", "end view"};
    return names[int(e)];
}

// One row of the table: starting view, event, expected view, expected picture, whether the working
// copy exists afterwards and the expected `File()`, which is empty after a clear.
struct Transition {
    TPhotoView from;
    Event event;
    TPhotoView to;
    Shown shown;
    bool workingCopy;  // its file present afterwards
    const char* file;
};

using V = TPhotoView;
using E = Event;
using S = Shown;

// Every view state against every event. A new photo or a clear drops the working copy; the
// end of a view reads it back and leaves it; an edit ends the view first.
const Transition kTransitions[] = {
    {V::Normal, E::ReceiveCamera, V::Normal, S::NewPhoto, false, "/photos/F1.jpg"},
    {V::Normal, E::Take, V::Normal, S::NewPhoto, false, "Plik"},
    {V::Normal, E::Clear, V::Normal, S::Blank, false, ""},
    {V::Normal, E::Blank, V::Normal, S::Blank, false, "P_PJ.bmp"},
    {V::Normal, E::Edit, V::Normal, S::Edited, false, "P_PJ.bmp"},
    {V::Normal, E::EnterSelection, V::Selection, S::Greyed, true, "P_PJ.bmp"},
    {V::Normal, E::EnterProbe, V::Probe, S::Greyed, true, "P_PJ.bmp"},
    {V::Normal, E::LeaveProbe, V::Normal, S::Photo, false, "P_PJ.bmp"},
    {V::Normal, E::Mark, V::Marking, S::Marked, true, "P_PJ.bmp"},
    {V::Normal, E::EndView, V::Normal, S::Photo, false, "P_PJ.bmp"},

    {V::Selection, E::ReceiveCamera, V::Normal, S::NewPhoto, false, "/photos/F1.jpg"},
    {V::Selection, E::Take, V::Normal, S::NewPhoto, false, "Plik"},
    {V::Selection, E::Clear, V::Normal, S::Blank, false, ""},
    {V::Selection, E::Blank, V::Normal, S::Blank, false, "P_PJ.bmp"},
    {V::Selection, E::Edit, V::Normal, S::Edited, true, "P_PJ.bmp"},
    {V::Selection, E::EnterSelection, V::Selection, S::Greyed, true, "P_PJ.bmp"},
    {V::Selection, E::EnterProbe, V::Probe, S::Greyed, true, "P_PJ.bmp"},
    {V::Selection, E::LeaveProbe, V::Selection, S::Greyed, true, "P_PJ.bmp"},
    {V::Selection, E::Mark, V::Marking, S::Marked, true, "P_PJ.bmp"},
    {V::Selection, E::EndView, V::Normal, S::Photo, true, "P_PJ.bmp"},

    {V::Probe, E::ReceiveCamera, V::Normal, S::NewPhoto, false, "/photos/F1.jpg"},
    {V::Probe, E::Take, V::Normal, S::NewPhoto, false, "Plik"},
    {V::Probe, E::Clear, V::Normal, S::Blank, false, ""},
    {V::Probe, E::Blank, V::Normal, S::Blank, false, "P_PJ.bmp"},
    {V::Probe, E::Edit, V::Normal, S::Edited, true, "P_PJ.bmp"},
    {V::Probe, E::EnterSelection, V::Probe, S::Greyed, true, "P_PJ.bmp"},
    {V::Probe, E::EnterProbe, V::Probe, S::Greyed, true, "P_PJ.bmp"},
    {V::Probe, E::LeaveProbe, V::Selection, S::Greyed, true, "P_PJ.bmp"},
    {V::Probe, E::Mark, V::Marking, S::Marked, true, "P_PJ.bmp"},
    {V::Probe, E::EndView, V::Normal, S::Photo, true, "P_PJ.bmp"},

    {V::Marking, E::ReceiveCamera, V::Normal, S::NewPhoto, false, "/photos/F1.jpg"},
    {V::Marking, E::Take, V::Normal, S::NewPhoto, false, "Plik"},
    {V::Marking, E::Clear, V::Normal, S::Blank, false, ""},
    {V::Marking, E::Blank, V::Normal, S::Blank, false, "P_PJ.bmp"},
    {V::Marking, E::Edit, V::Normal, S::Edited, true, "P_PJ.bmp"},
    {V::Marking, E::EnterSelection, V::Selection, S::Greyed, true, "P_PJ.bmp"},
    {V::Marking, E::EnterProbe, V::Probe, S::Greyed, true, "P_PJ.bmp"},
    {V::Marking, E::LeaveProbe, V::Marking, S::Marked, true, "P_PJ.bmp"},
    {V::Marking, E::Mark, V::Marking, S::Marked, true, "P_PJ.bmp"},
    {V::Marking, E::EndView, V::Normal, S::Photo, true, "P_PJ.bmp"},
};

class CurrentPhoto : public ::testing::Test {
protected:
    CurrentPhoto()
    {
        // (3,4) lies outside the frame, so greying changes it; (20,20) at 250 lies inside and
        // within the 250 to 255 marking range.
        photo.setPixelColor(3, 4, QColor(1, 2, 3));
        photo.setPixelColor(20, 20, QColor(250, 250, 250));
        // The observer receives the view being left and copies the view and picture at that
        // moment, so the table can check that it ran after the state settled.
        current.SetObserver([this](TPhotoView before) {
            seenBefore = before;
            seenView = current.View();
            seenPicture = current.Picture();
        });
    }

    QImage expected(Shown s) const
    {
        // Each expected picture is rebuilt from a fresh copy with the same library helpers, so the
        // table compares against what the helpers produce rather than stored images.
        QImage p = photo.copy();
        switch (s) {
        case Shown::Photo:
            return p;
        case Shown::Greyed:
            GreyOutsideFrame(p, frame);
            return p;
        case Shown::Marked:
            GreyOutsideFrame(p, frame);
            // Marking is applied on top of the greyed picture, as a marked view also greys.
            MarkBackgroundPixels(p, frame, grey(250), grey(255));
            return p;
        case Shown::Edited:
            return p.mirrored(true, false);
        case Shown::NewPhoto:
            return newPhoto;
        case Shown::Blank:
            return BlankPhoto(blank.width(), blank.height());
        }
        return QImage();
    }

    void reach(TPhotoView view)
    {
        // The table shows Take returning every view to Normal, so each row starts from a fresh
        // photo named P_PJ.bmp before entering its starting view.
        current.Take(photo, QStringLiteral("P_PJ.bmp"), QStringLiteral("/program/FExifTest.jpg"));
        if (view == TPhotoView::Selection)
            current.EnterSelection(frame);
        else if (view == TPhotoView::Probe)
            current.EnterProbe(frame);
        else if (view == TPhotoView::Marking)
            current.Mark(frame, grey(250), grey(255));
    }

    void apply(Event e)
    {
        switch (e) {
        case Event::ReceiveCamera:
            current.ReceiveCamera(newPhoto, QStringLiteral("/photos/F1.jpg"),
                                  QStringLiteral("/photos/F1.jpg"));
            break;
        case Event::Take:
            current.Take(newPhoto, QStringLiteral("Plik"));
            break;
        case Event::Clear:
            current.Clear(blank);
            break;
        case Event::Blank:
            current.Blank(blank);
            break;
        case Event::Edit:
            // The edit mirrors left to right, matching `expected(Shown::Edited)`, and returns true
            // to report a change.
            current.Edit([](QImage& p) {
                p = p.mirrored(true, false);
                return true;
            });
            break;
        case Event::EnterSelection:
            current.EnterSelection(frame);
            break;
        case Event::EnterProbe:
            current.EnterProbe(frame);
            break;
        case Event::LeaveProbe:
            current.LeaveProbe();
            break;
        case Event::Mark:
            current.Mark(frame, grey(250), grey(255));
            break;
        case Event::EndView:
            current.EndView();
            break;
        }
    }

    QTemporaryDir dir;
    // The working copy lives in the temporary directory and is removed with it.
    TCurrentPhoto current{dir.filePath("_WorkingBitmap.bmp")};
    QImage photo = filled(60, 50, QColor(252, 252, 252));
    const QImage newPhoto = filled(40, 30, QColor(10, 200, 30));
    const QSize blank{16, 12};
    // `MarkingAgainStartsFromTheRestoredCopy` counts 30 * 30 marked pixels, so this frame covers a
    // 30 by 30 area of the photo.
    const FrameInPhoto frame{10, 10, 40, 40};
    TPhotoView seenBefore = TPhotoView::Normal;
    TPhotoView seenView = TPhotoView::Normal;
    QImage seenPicture;
};

}  // namespace

TEST_F(CurrentPhoto, EveryViewStateAgainstEveryEvent)
{
    for (const Transition& t : kTransitions) {
        SCOPED_TRACE(std::string(viewName(t.from)) + " + " + eventName(t.event));
        // The rows share one fixture, so the file is removed first; otherwise a copy left by an
        // earlier row would pass the row's `workingCopy` check.
        QFile::remove(current.WorkingCopyFile());
        reach(t.from);
        // A failed `reach` would make the row's expectations meaningless, so it stops the test.
        ASSERT_EQ(current.View(), t.from);
        apply(t.event);
        EXPECT_EQ(current.View(), t.to) << viewName(current.View());
        EXPECT_EQ(current.Picture(), expected(t.shown));
        EXPECT_EQ(current.WorkingCopyPresent(), t.workingCopy);
        EXPECT_EQ(current.File(), QString::fromLatin1(t.file));
        // The observer has seen what the photo now is.
        EXPECT_EQ(seenView, current.View());
        EXPECT_EQ(seenPicture, current.Picture());
    }
}

TEST_F(CurrentPhoto, OnlyACameraPictureIsTheLoadedPhotoAndNamesItsExifSource)
{
    // Both the loaded photo and the EXIF source come from a camera picture.
    current.ReceiveCamera(newPhoto, QStringLiteral("/photos/F1.jpg"), QStringLiteral("/photos/F1.jpg"));
    EXPECT_EQ(current.Loaded(), newPhoto);
    EXPECT_EQ(current.ExifSource(), "/photos/F1.jpg");
    // A sample shows, the camera photo stays the loaded one; the sample names its EXIF file.
    current.Take(photo, QStringLiteral("P_PJ.bmp"), QStringLiteral("/program/FExifTest.jpg"));
    EXPECT_EQ(current.Picture(), photo);
    EXPECT_EQ(current.Loaded(), newPhoto);
    EXPECT_EQ(current.ExifSource(), "/program/FExifTest.jpg");
    // Without an EXIF source it stays; a clear keeps it too.
    current.Take(photo, QStringLiteral("Plik"));
    EXPECT_EQ(current.ExifSource(), "/program/FExifTest.jpg");
    current.Clear(blank);
    EXPECT_EQ(current.ExifSource(), "/program/FExifTest.jpg");
    EXPECT_EQ(current.Loaded(), newPhoto);
}

TEST_F(CurrentPhoto, ObserverIsToldTheViewLeft)
{
    reach(TPhotoView::Marking);
    // `reach` took the photo and then marked from Normal, so the last view left was Normal.
    EXPECT_EQ(seenBefore, TPhotoView::Normal);
    current.Take(newPhoto, QStringLiteral("Plik"));
    EXPECT_EQ(seenBefore, TPhotoView::Marking);
    EXPECT_EQ(seenView, TPhotoView::Normal);
}

TEST_F(CurrentPhoto, EditThatChangesNothingLeavesThePhoto)
{
    reach(TPhotoView::Normal);
    // An edit returning false is reported as no change, and the picture stays as it was.
    EXPECT_FALSE(current.Edit([](QImage&) { return false; }));
    EXPECT_EQ(current.Picture(), photo);
}

// The working copy that makes every view reversible.

TEST_F(CurrentPhoto, LeavingBringsTheWorkingCopyBack)
{
    reach(TPhotoView::Normal);
    current.EnterSelection(frame);
    // A pixel outside the frame is greyed on entering the selection.
    EXPECT_EQ(at(current.Picture(), 3, 4), qRgb(191, 191, 191));
    EXPECT_GT(current.Mark(frame, grey(250), grey(255)), 0);
    current.EndView();
    // Ending the view reads the working copy back, undoing both the greying and the marks.
    EXPECT_EQ(current.Picture(), photo);
    EXPECT_TRUE(QFileInfo::exists(current.WorkingCopyFile()));  // it stays
}

TEST_F(CurrentPhoto, MarkingAgainStartsFromTheRestoredCopy)
{
    // Colour 250 marks; the mark itself is outside the range, so a second marking on an
    // unrestored view would count fewer pixels.
    current.Take(filled(60, 50, QColor(252, 252, 252)), QStringLiteral("P_PJ.bmp"));
    const int first = current.Mark(frame, grey(250), grey(255));
    EXPECT_EQ(current.Mark(frame, grey(250), grey(255)), first);
    current.EndView();
    EXPECT_EQ(current.Mark(frame, grey(250), grey(255)), first);
    // The fill is 252, inside 250 to 255, so every pixel of the 30 by 30 frame is marked.
    EXPECT_EQ(first, 30 * 30);
}

// The working copy is a 24-bit BMP file as other programs read it, whatever the padding of
// its rows: the bottom row stored first, each pixel in its place.
TEST_F(CurrentPhoto, WorkingCopyIsABitmapOtherProgramsRead)
{
    if (!test::haveTool("identify"))
        GTEST_SKIP() << "identify is needed";
    // At 3 bytes a pixel, the rows are 180, 183, 186 and 189 bytes long, needing 0, 1, 2 and 3
    // bytes of padding to reach a multiple of 4.
    for (const int width : {60, 61, 62, 63}) {
        QImage p = filled(width, 7, QColor(252, 252, 252));
        // Pixels at the top right, bottom left and middle would show up flipped rows or shifted
        // columns; (1,1) keeps the fill.
        p.setPixelColor(width - 1, 0, QColor(1, 2, 3));
        p.setPixelColor(0, 6, QColor(200, 100, 50));
        p.setPixelColor(width / 2, 3, QColor(9, 180, 255));
        current.Take(p, QStringLiteral("Plik"));
        // Entering the selection writes the working copy that the tool then reads.
        current.EnterSelection(FrameInPhoto{0, 0, width, 7});  // the frame over all of it
        QByteArray out;
        ASSERT_EQ(test::runTool("identify",
                                {"-format",
                                 QStringLiteral("%m %wx%h %z|%[pixel:p{%1,0}]|%[pixel:p{0,6}]|"
                                                "%[pixel:p{%2,3}]|%[pixel:p{1,1}]")
                                     .arg(width - 1)
                                     .arg(width / 2),
                                 current.WorkingCopyFile()},
                                &out),
                  0);
        // BMP3 with 8 bits per channel is the 24-bit form; each pixel must read back in its own
        // place.
        EXPECT_EQ(QString::fromLatin1(out),
                  QStringLiteral("BMP3 %1x7 8|srgb(1,2,3)|srgb(200,100,50)|srgb(9,180,255)|"
                                 "srgb(252,252,252)")
                      .arg(width));
        // `EndView` reads the file back, so the round trip must give the original exactly.
        current.EndView();
        EXPECT_EQ(current.Picture(), p) << width;
    }
}

TEST_F(CurrentPhoto, UnwritableWorkingCopyLeavesPictureAndState)
{
    // The folder `missing` does not exist, so writing the working copy fails.
    TCurrentPhoto broken(dir.filePath("missing/_WorkingBitmap.bmp"));
    broken.Take(photo, QStringLiteral("P_PJ.bmp"));
    for (const Event e : {Event::EnterSelection, Event::EnterProbe, Event::Mark}) {
        SCOPED_TRACE(eventName(e));
        // Each entry that writes the working copy throws, and the view and picture stay as they
        // were, so every pass starts from Normal again.
        EXPECT_THROW(e == Event::EnterSelection ? broken.EnterSelection(frame)
                     : e == Event::EnterProbe   ? broken.EnterProbe(frame)
                                                : void(broken.Mark(frame, grey(250), grey(255))),
                     WorkingCopyError);
        EXPECT_EQ(broken.View(), TPhotoView::Normal);
        EXPECT_EQ(broken.Picture(), photo);
    }
}

TEST_F(CurrentPhoto, UnreadableWorkingCopyLeavesPictureAndState)
{
    reach(TPhotoView::Selection);
    const QImage greyed = current.Picture();
    QFile file(current.WorkingCopyFile());
    // The bytes start like a bitmap but are not one, so reading them back fails.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("BM not a bitmap");
    file.close();
    // The failed read leaves the view and the greyed picture in place.
    EXPECT_THROW(current.EndView(), WorkingCopyError);
    EXPECT_EQ(current.View(), TPhotoView::Selection);
    EXPECT_EQ(current.Picture(), greyed);
    // An edit needs the view ended first: it changes nothing either.
    EXPECT_THROW(current.Edit([](QImage& p) {
        p.fill(Qt::black);
        return true;
    }),
                 WorkingCopyError);
    EXPECT_EQ(current.Picture(), greyed);
    QFile::remove(current.WorkingCopyFile());
    // A working copy that is missing fails the same way as a damaged one.
    EXPECT_THROW(current.EndView(), WorkingCopyError);
}
