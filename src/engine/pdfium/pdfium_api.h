// Our own declarations of the PDFium entry points brisvel resolves at run time.
// The library is never linked at build time (its FreeType and operator new exports
// would otherwise interpose on Qt's), so these are types and pointer signatures
// only, written from PDFium's public API. Wide strings are UTF-16LE code units:
// use char16_t / std::u16string on our side, never wchar_t (32-bit on Linux).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Each handle is its own incomplete type, so a page cannot be passed where a
// document is expected.
struct fpdf_document_t__;
// These tags are only declared, never defined, so their pointers can be passed around but never
// dereferenced or sized on this side.
struct fpdf_page_t__;
struct fpdf_bitmap_t__;
struct fpdf_textpage_t__;
struct fpdf_schhandle_t__;
struct fpdf_bookmark_t__;
struct fpdf_dest_t__;
struct fpdf_annotation_t__;
struct fpdf_pageobject_t__;
struct fpdf_font_t__;
struct fpdf_form_handle_t__;
struct fpdf_xobject_t__;

using FPDF_DOCUMENT = fpdf_document_t__*;
using FPDF_PAGE = fpdf_page_t__*;
using FPDF_BITMAP = fpdf_bitmap_t__*;
using FPDF_TEXTPAGE = fpdf_textpage_t__*;
using FPDF_SCHHANDLE = fpdf_schhandle_t__*;
using FPDF_BOOKMARK = fpdf_bookmark_t__*;
using FPDF_DEST = fpdf_dest_t__*;
using FPDF_ANNOTATION = fpdf_annotation_t__*;
using FPDF_PAGEOBJECT = fpdf_pageobject_t__*;
using FPDF_FONT = fpdf_font_t__*;
using FPDF_FORMHANDLE = fpdf_form_handle_t__*;
using FPDF_XOBJECT = fpdf_xobject_t__*;

using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_WCHAR = unsigned short;
using FPDF_BYTESTRING = const char*;
using FPDF_WIDESTRING = const unsigned short*;
using FPDF_ANNOTATION_SUBTYPE = int;
using FPDFANNOT_COLORTYPE = int;

// Passed to PDFium by pointer, so the member order must stay as PDFium lays it out.
// FPDFAnnot_GetRect and FPDFAnnot_SetRect exchange annotation rectangles through it.
struct FS_RECTF {
  float left, top, right, bottom;
};
// Filled by FPDF_GetPageSizeByIndexF, whose FPDF_BOOL result says whether the size was read.
struct FS_SIZEF {
  float width, height;
};
// FPDFAnnot_AddInkStroke takes an array of these plus a count, one point per vertex of the stroke.
struct FS_POINTF {
  float x, y;
};
// One quadrilateral given as four corner points, the unit FPDFAnnot_AppendAttachmentPoints appends
// to an annotation.
struct FS_QUADPOINTSF {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};
// The six coefficients of a 2D affine transform, in the same order as the six doubles of
// FPDFPageObj_Transform.
struct FS_MATRIX {
  // As in PDF matrices, e and f are the translation.
  float a, b, c, d, e, f;
};

// The version comments mark the members added in later versions. They sit last, so a block with a
// lower version leaves them unread.
struct FPDF_LIBRARY_CONFIG {
  int version;
  const char** m_pUserFontPaths;
  void* m_pIsolate;
  unsigned int m_v8EmbedderSlot;
  void* m_pPlatform;  // version 3
  int m_RendererType;  // version 4
};

// PDFium reads the file through this block: it calls m_GetBlock with m_Param as its first
// argument, to fill buf with size bytes at position. FileReader fills it with its get_block
// function and itself as the parameter.
struct FPDF_FILEACCESS {
  unsigned long m_FileLen;
  // A zero return tells PDFium the read failed. FileReader's read_block returns 0 on any short
  // read.
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* buf, unsigned long size);
  void* m_Param;
};

// PDFium hands this block's own address back as pThis on each WriteBlock call, which is how
// MemoryWriter finds its byte vector.
struct FPDF_FILEWRITE {
  // MemoryWriter initializes this to 1.
  int version;
  // A nonzero return lets the save go on. MemoryWriter returns 0 when its vector cannot grow.
  int (*WriteBlock)(FPDF_FILEWRITE* pThis, const void* pData, unsigned long size);
};

// Returned by value from FFI_GetLocalTime, so its size and member order must match PDFium's.
struct FPDF_SYSTEMTIME {
  unsigned short wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// PDFium reads this block by member offset, so the order of members here must match PDFium's own
// exactly. pThis in each callback is the block given to FPDFDOC_InitFormFillEnvironment, which
// FormHandle's rule requires to outlive the form environment.
struct FPDF_FORMFILLINFO {
  int version;
  void (*Release)(FPDF_FORMFILLINFO* pThis);
  // Receives page-space edges of a page region PDFium wants redrawn, as doubles.
  void (*FFI_Invalidate)(FPDF_FORMFILLINFO* pThis, FPDF_PAGE page, double left, double top,
                         double right, double bottom);
  void (*FFI_OutputSelectedRect)(FPDF_FORMFILLINFO* pThis, FPDF_PAGE page, double left,
                                 double top, double right, double bottom);
  void (*FFI_SetCursor)(FPDF_FORMFILLINFO* pThis, int nCursorType);
  // The int returned from FFI_SetTimer is the timer id that FFI_KillTimer later receives.
  int (*FFI_SetTimer)(FPDF_FORMFILLINFO* pThis, int uElapse, void (*lpTimerFunc)(int));
  void (*FFI_KillTimer)(FPDF_FORMFILLINFO* pThis, int nTimerID);
  FPDF_SYSTEMTIME (*FFI_GetLocalTime)(FPDF_FORMFILLINFO* pThis);
  void (*FFI_OnChange)(FPDF_FORMFILLINFO* pThis);
  // Asks the host for the page at nPageIndex of the given document.
  FPDF_PAGE (*FFI_GetPage)(FPDF_FORMFILLINFO* pThis, FPDF_DOCUMENT document, int nPageIndex);
  FPDF_PAGE (*FFI_GetCurrentPage)(FPDF_FORMFILLINFO* pThis, FPDF_DOCUMENT document);
  int (*FFI_GetRotation)(FPDF_FORMFILLINFO* pThis, FPDF_PAGE page);
  void (*FFI_ExecuteNamedAction)(FPDF_FORMFILLINFO* pThis, FPDF_BYTESTRING namedAction);
  // valueLen gives the length of value, which is a wide string of FPDF_WCHAR code units.
  void (*FFI_SetTextFieldFocus)(FPDF_FORMFILLINFO* pThis, FPDF_WIDESTRING value,
                                FPDF_DWORD valueLen, FPDF_BOOL is_focus);
  void (*FFI_DoURIAction)(FPDF_FORMFILLINFO* pThis, FPDF_BYTESTRING bsURI);
  // fPosArray points to sizeofArray floats that give the destination's position.
  void (*FFI_DoGoToAction)(FPDF_FORMFILLINFO* pThis, int nPageIndex, int zoomMode,
                           float* fPosArray, int sizeofArray);
  void* m_pJsPlatform;
  // Version 2 (XFA) members follow in PDFium; version 1 never reads them.
};

}  // extern "C"

namespace brisvel::pdfium {

// FPDF_GetLastError codes.
inline constexpr unsigned long kErrFormat = 3;
// open_file_document retries with a cut password, and sets OpenError::needs_password, only on this
// code.
inline constexpr unsigned long kErrPassword = 4;

// FPDF_SaveAsCopy flags, with PDFium's own values. The removal of security is 3:
// a build that maps unknown values to a plain save would otherwise keep the
// encryption while we report the copy as unprotected.
inline constexpr FPDF_DWORD kSaveIncremental = 1;
// Rewrites the whole file, unlike kSaveIncremental, which appends an update: the kind of save that
// complete_incremental_xref_stream repairs.
inline constexpr FPDF_DWORD kSaveNoIncremental = 2;
inline constexpr FPDF_DWORD kSaveRemoveSecurity = 3;

// Four bytes per pixel with the fourth unused, which gives render_for_output its stride of width *
// 4.
inline constexpr int kBitmapBGRx = 3;
// The same four-byte layout as kBitmapBGRx, with the fourth byte kept as alpha.
inline constexpr int kBitmapBGRA = 4;
// The render flags are separate bits, so kRenderAnnotations | kRenderPrinting asks for both.
inline constexpr int kRenderAnnotations = 0x01;
// FPDF_PRINTING: render for a printer (print-only annotations, no screen-only ones).
inline constexpr int kRenderPrinting = 0x800;
// FPDF_GRAYSCALE: render in shades of grey.
inline constexpr int kRenderGrayscale = 0x08;
// FPDFPage_Flatten's FLAT_PRINT: merge what would be printed into the page content.
inline constexpr int kFlattenPrint = 1;
// The value FPDF_GetFormType returns for a document with an AcroForm.
inline constexpr int kFormTypeAcroForm = 1;
// FPDF_FORMFIELD_* types whose value is the text being edited while focused.
inline constexpr int kFieldComboBox = 4;
inline constexpr int kFieldText = 6;

}  // namespace brisvel::pdfium

// Every entry point in the order it is resolved; the order decides which
// missing name is reported first. X(name, return type, parameter list).
#define BRISVEL_PDFIUM_ENTRY_POINTS(X)                                                           \
  /* Library and document */                                                                    \
  X(FPDF_InitLibraryWithConfig, void, (const FPDF_LIBRARY_CONFIG* config))                      \
  X(FPDF_GetLastError, unsigned long, ())                                                       \
  X(FPDF_LoadCustomDocument, FPDF_DOCUMENT, (FPDF_FILEACCESS * access, FPDF_BYTESTRING password)) \
  X(FPDF_CloseDocument, void, (FPDF_DOCUMENT document))                                         \
  X(FPDF_GetPageCount, int, (FPDF_DOCUMENT document))                                           \
  X(FPDF_GetDocPermissions, unsigned long, (FPDF_DOCUMENT document))                            \
  /* New documents, import, save */                                                             \
  X(FPDF_CreateNewDocument, FPDF_DOCUMENT, ())                                                  \
  X(FPDF_ImportPages, FPDF_BOOL,                                                                \
    (FPDF_DOCUMENT dest, FPDF_DOCUMENT src, FPDF_BYTESTRING pagerange, int index))              \
  X(FPDF_ImportPagesByIndex, FPDF_BOOL,                                                         \
    (FPDF_DOCUMENT dest, FPDF_DOCUMENT src, const int* page_indices, unsigned long length,      \
     int index))                                                                                \
  X(FPDF_CopyViewerPreferences, FPDF_BOOL, (FPDF_DOCUMENT dest, FPDF_DOCUMENT src))             \
  X(FPDF_SaveAsCopy, FPDF_BOOL, (FPDF_DOCUMENT document, FPDF_FILEWRITE * writer, FPDF_DWORD flags)) \
  X(FPDF_MovePages, FPDF_BOOL,                                                                  \
    (FPDF_DOCUMENT document, const int* page_indices, unsigned long page_indices_len,           \
     int dest_page_index))                                                                      \
  /* Coordinates */                                                                             \
  X(FPDF_DeviceToPage, FPDF_BOOL,                                                               \
    (FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate,              \
     int device_x, int device_y, double* page_x, double* page_y))                               \
  /* Annotations */                                                                             \
  X(FPDFPage_CreateAnnot, FPDF_ANNOTATION, (FPDF_PAGE page, FPDF_ANNOTATION_SUBTYPE subtype))    \
  X(FPDFPage_GetAnnotCount, int, (FPDF_PAGE page))                                              \
  X(FPDFPage_GetAnnot, FPDF_ANNOTATION, (FPDF_PAGE page, int index))                            \
  X(FPDFPage_RemoveAnnot, FPDF_BOOL, (FPDF_PAGE page, int index))                               \
  X(FPDFPage_CloseAnnot, void, (FPDF_ANNOTATION annot))                                         \
  X(FPDFAnnot_SetRect, FPDF_BOOL, (FPDF_ANNOTATION annot, const FS_RECTF* rect))                 \
  X(FPDFAnnot_GetRect, FPDF_BOOL, (FPDF_ANNOTATION annot, FS_RECTF * rect))                      \
  X(FPDFAnnot_SetColor, FPDF_BOOL,                                                              \
    (FPDF_ANNOTATION annot, FPDFANNOT_COLORTYPE type, unsigned int r, unsigned int g,            \
     unsigned int b, unsigned int a))                                                           \
  X(FPDFAnnot_AppendAttachmentPoints, FPDF_BOOL,                                                \
    (FPDF_ANNOTATION annot, const FS_QUADPOINTSF* quad_points))                                 \
  X(FPDFAnnot_AddInkStroke, int, (FPDF_ANNOTATION annot, const FS_POINTF* points, size_t count)) \
  X(FPDFAnnot_SetBorder, FPDF_BOOL,                                                             \
    (FPDF_ANNOTATION annot, float horizontal_radius, float vertical_radius, float border_width)) \
  X(FPDFAnnot_SetStringValue, FPDF_BOOL,                                                        \
    (FPDF_ANNOTATION annot, FPDF_BYTESTRING key, FPDF_WIDESTRING value))                        \
  X(FPDFAnnot_GetStringValue, unsigned long,                                                    \
    (FPDF_ANNOTATION annot, FPDF_BYTESTRING key, FPDF_WCHAR * buffer, unsigned long buflen))     \
  /* Page */                                                                                    \
  X(FPDFPage_GetRotation, int, (FPDF_PAGE page))                                                \
  X(FPDFPage_SetRotation, void, (FPDF_PAGE page, int rotate))                                   \
  X(FPDF_GetPageSizeByIndexF, FPDF_BOOL, (FPDF_DOCUMENT document, int page_index, FS_SIZEF * size)) \
  X(FPDF_LoadPage, FPDF_PAGE, (FPDF_DOCUMENT document, int page_index))                         \
  X(FPDF_ClosePage, void, (FPDF_PAGE page))                                                     \
  /* Bitmaps and rendering */                                                                   \
  X(FPDFBitmap_CreateEx, FPDF_BITMAP, (int width, int height, int format, void* first_scan, int stride)) \
  X(FPDFBitmap_FillRect, FPDF_BOOL,                                                             \
    (FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color))           \
  X(FPDFBitmap_Destroy, void, (FPDF_BITMAP bitmap))                                             \
  X(FPDF_RenderPageBitmap, void,                                                                \
    (FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y,      \
     int rotate, int flags))                                                                    \
  /* Metadata */                                                                                \
  X(FPDF_GetMetaText, unsigned long,                                                            \
    (FPDF_DOCUMENT document, FPDF_BYTESTRING tag, void* buffer, unsigned long buflen))          \
  /* Text */                                                                                    \
  X(FPDFText_LoadPage, FPDF_TEXTPAGE, (FPDF_PAGE page))                                         \
  X(FPDFText_ClosePage, void, (FPDF_TEXTPAGE text_page))                                        \
  X(FPDFText_CountChars, int, (FPDF_TEXTPAGE text_page))                                        \
  X(FPDFText_GetUnicode, unsigned int, (FPDF_TEXTPAGE text_page, int index))                    \
  X(FPDFText_GetCharBox, FPDF_BOOL,                                                             \
    (FPDF_TEXTPAGE text_page, int index, double* left, double* right, double* bottom,           \
     double* top))                                                                              \
  X(FPDF_PageToDevice, FPDF_BOOL,                                                               \
    (FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate,              \
     double page_x, double page_y, int* device_x, int* device_y))                               \
  X(FPDFText_GetText, int,                                                                      \
    (FPDF_TEXTPAGE text_page, int start_index, int count, unsigned short* result))              \
  X(FPDFText_GetCharIndexAtPos, int,                                                            \
    (FPDF_TEXTPAGE text_page, double x, double y, double x_tolerance, double y_tolerance))      \
  X(FPDFText_CountRects, int, (FPDF_TEXTPAGE text_page, int start_index, int count))            \
  X(FPDFText_GetRect, FPDF_BOOL,                                                                \
    (FPDF_TEXTPAGE text_page, int rect_index, double* left, double* top, double* right,         \
     double* bottom))                                                                           \
  /* Search */                                                                                  \
  X(FPDFText_FindStart, FPDF_SCHHANDLE,                                                         \
    (FPDF_TEXTPAGE text_page, FPDF_WIDESTRING findwhat, unsigned long flags, int start_index))   \
  X(FPDFText_FindNext, FPDF_BOOL, (FPDF_SCHHANDLE handle))                                      \
  X(FPDFText_GetSchResultIndex, int, (FPDF_SCHHANDLE handle))                                   \
  X(FPDFText_GetSchCount, int, (FPDF_SCHHANDLE handle))                                         \
  X(FPDFText_FindClose, void, (FPDF_SCHHANDLE handle))                                          \
  /* Bookmarks */                                                                               \
  X(FPDFBookmark_GetFirstChild, FPDF_BOOKMARK, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark)) \
  X(FPDFBookmark_GetNextSibling, FPDF_BOOKMARK, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark)) \
  X(FPDFBookmark_GetTitle, unsigned long,                                                       \
    (FPDF_BOOKMARK bookmark, void* buffer, unsigned long buflen))                               \
  X(FPDFBookmark_GetDest, FPDF_DEST, (FPDF_DOCUMENT document, FPDF_BOOKMARK bookmark))           \
  X(FPDFDest_GetDestPageIndex, int, (FPDF_DOCUMENT document, FPDF_DEST dest))                   \
  /* Memory documents, security */                                                              \
  X(FPDF_LoadMemDocument64, FPDF_DOCUMENT,                                                      \
    (const void* data_buf, size_t size, FPDF_BYTESTRING password))                              \
  X(FPDF_GetSecurityHandlerRevision, int, (FPDF_DOCUMENT document))                             \
  X(FPDF_GetSignatureCount, int, (FPDF_DOCUMENT document))                                      \
  /* Page objects */                                                                            \
  X(FPDFPage_CountObjects, int, (FPDF_PAGE page))                                               \
  X(FPDFPage_GetObject, FPDF_PAGEOBJECT, (FPDF_PAGE page, int index))                           \
  X(FPDFPageObj_GetType, int, (FPDF_PAGEOBJECT object))                                         \
  X(FPDFPageObj_GetBounds, FPDF_BOOL,                                                           \
    (FPDF_PAGEOBJECT object, float* left, float* bottom, float* right, float* top))             \
  X(FPDFPage_InsertObject, void, (FPDF_PAGE page, FPDF_PAGEOBJECT object))                      \
  X(FPDFPage_RemoveObject, FPDF_BOOL, (FPDF_PAGE page, FPDF_PAGEOBJECT object))                 \
  X(FPDFPageObj_Destroy, void, (FPDF_PAGEOBJECT object))                                        \
  X(FPDFPageObj_Transform, void,                                                                \
    (FPDF_PAGEOBJECT object, double a, double b, double c, double d, double e, double f))       \
  X(FPDFPageObj_SetFillColor, FPDF_BOOL,                                                        \
    (FPDF_PAGEOBJECT object, unsigned int r, unsigned int g, unsigned int b, unsigned int a))   \
  X(FPDFPageObj_GetFillColor, FPDF_BOOL,                                                        \
    (FPDF_PAGEOBJECT object, unsigned int* r, unsigned int* g, unsigned int* b, unsigned int* a)) \
  X(FPDFPageObj_HasTransparency, FPDF_BOOL, (FPDF_PAGEOBJECT object))                          \
  X(FPDFPageObj_GetMatrix, FPDF_BOOL, (FPDF_PAGEOBJECT object, FS_MATRIX * matrix))              \
  X(FPDFPageObj_SetMatrix, FPDF_BOOL, (FPDF_PAGEOBJECT object, const FS_MATRIX* matrix))         \
  /* Text objects and fonts */                                                                  \
  X(FPDFPageObj_NewTextObj, FPDF_PAGEOBJECT,                                                    \
    (FPDF_DOCUMENT document, FPDF_BYTESTRING font, float font_size))                            \
  X(FPDFText_SetText, FPDF_BOOL, (FPDF_PAGEOBJECT text_object, FPDF_WIDESTRING text))           \
  X(FPDFTextObj_GetText, unsigned long,                                                         \
    (FPDF_PAGEOBJECT text_object, FPDF_TEXTPAGE text_page, FPDF_WCHAR * buffer,                 \
     unsigned long length))                                                                     \
  X(FPDFTextObj_GetFontSize, FPDF_BOOL, (FPDF_PAGEOBJECT text_object, float* size))             \
  X(FPDFTextObj_GetFont, FPDF_FONT, (FPDF_PAGEOBJECT text_object))                              \
  X(FPDFFont_GetBaseFontName, size_t, (FPDF_FONT font, char* buffer, size_t length))            \
  X(FPDFFont_GetIsEmbedded, int, (FPDF_FONT font))                                              \
  /* Image objects */                                                                           \
  X(FPDFPageObj_NewImageObj, FPDF_PAGEOBJECT, (FPDF_DOCUMENT document))                         \
  /* Forms */                                                                                   \
  X(FPDF_GetFormType, int, (FPDF_DOCUMENT document))                                            \
  X(FPDFDOC_InitFormFillEnvironment, FPDF_FORMHANDLE,                                           \
    (FPDF_DOCUMENT document, FPDF_FORMFILLINFO * info))                                         \
  X(FPDFDOC_ExitFormFillEnvironment, void, (FPDF_FORMHANDLE form))                              \
  X(FORM_OnAfterLoadPage, void, (FPDF_PAGE page, FPDF_FORMHANDLE form))                         \
  X(FORM_OnBeforeClosePage, void, (FPDF_PAGE page, FPDF_FORMHANDLE form))                       \
  X(FORM_OnMouseMove, FPDF_BOOL,                                                                \
    (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double page_x, double page_y))         \
  X(FORM_OnLButtonDown, FPDF_BOOL,                                                              \
    (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double page_x, double page_y))         \
  X(FORM_OnLButtonUp, FPDF_BOOL,                                                                \
    (FPDF_FORMHANDLE form, FPDF_PAGE page, int modifier, double page_x, double page_y))         \
  X(FORM_OnChar, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int character, int modifier)) \
  X(FORM_OnKeyDown, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page, int key_code, int modifier)) \
  X(FORM_ReplaceSelection, void, (FPDF_FORMHANDLE form, FPDF_PAGE page, FPDF_WIDESTRING text))   \
  X(FORM_ForceToKillFocus, FPDF_BOOL, (FPDF_FORMHANDLE form))                                   \
  X(FPDF_FFLDraw, void,                                                                         \
    (FPDF_FORMHANDLE form, FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y,         \
     int size_x, int size_y, int rotate, int flags))                                            \
  X(FPDFPage_HasFormFieldAtPoint, int,                                                          \
    (FPDF_FORMHANDLE form, FPDF_PAGE page, double page_x, double page_y))                       \
  X(FPDF_SetFormFieldHighlightColor, void,                                                      \
    (FPDF_FORMHANDLE form, int field_type, unsigned long color))                                \
  X(FPDF_SetFormFieldHighlightAlpha, void, (FPDF_FORMHANDLE form, unsigned char alpha))         \
  /* Flattening */                                                                              \
  X(FPDFPage_Flatten, int, (FPDF_PAGE page, int flag))                                          \
  /* Content editing */                                                                         \
  X(FPDFPageObj_CreateTextObj, FPDF_PAGEOBJECT,                                                 \
    (FPDF_DOCUMENT document, FPDF_FONT font, float font_size))                                  \
  X(FPDFText_GetTextObject, FPDF_PAGEOBJECT, (FPDF_TEXTPAGE text_page, int index))              \
  X(FPDFText_GetCharOrigin, FPDF_BOOL, (FPDF_TEXTPAGE text_page, int index, double* x, double* y)) \
  X(FPDFImageObj_SetBitmap, FPDF_BOOL,                                                          \
    (FPDF_PAGE * pages, int count, FPDF_PAGEOBJECT image_object, FPDF_BITMAP bitmap))           \
  X(FPDFPage_GenerateContent, FPDF_BOOL, (FPDF_PAGE page))                                      \
  X(FPDFText_LoadFont, FPDF_FONT,                                                               \
    (FPDF_DOCUMENT document, const uint8_t* data, uint32_t size, int font_type, FPDF_BOOL cid))  \
  X(FPDFFont_Close, void, (FPDF_FONT font))                                                     \
  X(FPDFText_SetCharcodes, FPDF_BOOL,                                                           \
    (FPDF_PAGEOBJECT text_object, const uint32_t* charcodes, size_t count))                     \
  X(FPDFPage_InsertObjectAtIndex, FPDF_BOOL, (FPDF_PAGE page, FPDF_PAGEOBJECT object, size_t index)) \
  /* Page boxes, new pages */                                                                   \
  X(FPDFPage_SetCropBox, void, (FPDF_PAGE page, float left, float bottom, float right, float top)) \
  X(FPDFPage_GetCropBox, FPDF_BOOL,                                                             \
    (FPDF_PAGE page, float* left, float* bottom, float* right, float* top))                     \
  X(FPDFPage_GetMediaBox, FPDF_BOOL,                                                            \
    (FPDF_PAGE page, float* left, float* bottom, float* right, float* top))                     \
  X(FPDFPage_New, FPDF_PAGE, (FPDF_DOCUMENT document, int page_index, double width, double height)) \
  /* XObjects */                                                                                \
  X(FPDF_NewXObjectFromPage, FPDF_XOBJECT,                                                      \
    (FPDF_DOCUMENT dest, FPDF_DOCUMENT src, int src_page_index))                                \
  X(FPDF_NewFormObjectFromXObject, FPDF_PAGEOBJECT, (FPDF_XOBJECT xobject))                     \
  X(FPDF_CloseXObject, void, (FPDF_XOBJECT xobject))                                           \
  /* The focused form field */                                                                  \
  X(FORM_GetFocusedAnnot, FPDF_BOOL,                                                            \
    (FPDF_FORMHANDLE form, int* page_index, FPDF_ANNOTATION* annot))                            \
  X(FPDFAnnot_GetFormFieldName, unsigned long,                                                  \
    (FPDF_FORMHANDLE form, FPDF_ANNOTATION annot, FPDF_WCHAR * buffer, unsigned long buflen))   \
  X(FPDFAnnot_GetFormFieldValue, unsigned long,                                                 \
    (FPDF_FORMHANDLE form, FPDF_ANNOTATION annot, FPDF_WCHAR * buffer, unsigned long buflen))   \
  X(FPDFAnnot_GetFormFieldType, int, (FPDF_FORMHANDLE form, FPDF_ANNOTATION annot))             \
  X(FORM_GetFocusedText, unsigned long,                                                         \
    (FPDF_FORMHANDLE form, FPDF_PAGE page, void* buffer, unsigned long buflen))                 \
  X(FORM_SelectAllText, FPDF_BOOL, (FPDF_FORMHANDLE form, FPDF_PAGE page))
