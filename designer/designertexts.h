#pragma once
#include "common/edition.h"

#include <QString>

namespace vimago {

// The designer's resource strings. Every edition holds its own language under the same
// number; the English texts also serve the capture edition value.
namespace designer_text {
inline constexpr int ContourFilter = 64928;
inline constexpr int ContourDialogTitle = 64929;
inline constexpr int TemplateFilter = 64930;
inline constexpr int TemplateDialogTitle = 64931;
inline constexpr int WindowCaption = 64932;
inline constexpr int SampleComment = 64933;
inline constexpr int OnlyGraphicFile = 64934;
inline constexpr int FileNewerThanProgram = 64935;
inline constexpr int FileUpgradedTo = 64936;
inline constexpr int TemplateNewerThanProgram = 64937;
inline constexpr int BackgroundFrom = 64938;
inline constexpr int BackgroundTo = 64939;
inline constexpr int SaveRefusedDefaultName = 64944;
inline constexpr int SaveRefusedDoubledNames = 64945;
inline constexpr int DefaultTemplateName = 64946;
inline constexpr int ChangesMark = 64947;
inline constexpr int ReadTemplates = 64948;
inline constexpr int SaveChanges = 64949;
inline constexpr int NewTemplate = 64950;
inline constexpr int DeleteTemplate = 64951;
inline constexpr int TestTemplate = 64952;
inline constexpr int GraphicFile = 64953;
inline constexpr int EndProgram = 64954;
inline constexpr int Refresh = 64955;
inline constexpr int ContourPreview = 64956;
inline constexpr int AvailableTemplates = 64957;
inline constexpr int RefreshAutomatically = 64958;
inline constexpr int DontShowWarnings = 64959;
inline constexpr int ImportedDefaultName = 64967;
inline constexpr int ImportedDoubledNames = 64968;
inline constexpr int RenameNewTemplate = 64969;
inline constexpr int TestFileSavedInFolder = 64970;
inline constexpr int TestFileSavedAs = 64971;
inline constexpr int OutOfMarginsStatus = 64972;
inline constexpr int CannotDeleteOnlyTemplate = 64973;
inline constexpr int ConfirmDelete = 64974;
inline constexpr int ConfirmEndUnsaved = 64975;
inline constexpr int PrintoutsFileUnreadable = 64976;
}  // namespace designer_text

// The text of resource string `id` in the edition's language; empty for an unknown id.
QString designerText(Edition edition, int id);

// Every resource string number the designer has, in ascending order.
const int* designerTextIds(int* count);

}  // namespace vimago
