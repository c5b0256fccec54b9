// The kind numbers of requests, tool jobs and events. Each protocol struct
// names its own kind, and protocol.h checks that the variants hold them in this
// order, so moving an alternative cannot silently renumber a kind.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisvel {

enum class RequestKind : uint8_t {
  OpenDocument = 0,
  CloseDocument = 1,
  LoadPageText = 2,
  StartFind = 3,
  LoadOutline = 4,
  RunTool = 5,
  AddAnnotation = 6,
  Undo = 7,
  MovePage = 8,
  QueryAnnotationNote = 9,
  AddText = 10,
  InsertImage = 11,
  BeginTextEdit = 12,
  TextEditInput = 13,
  TextEditCommand = 14,
  EndTextEdit = 15,
  CropPages = 16,
  RecognizeText = 17,
  CreateFormField = 18,
  CompareDocuments = 19,
  Redact = 20,
  FormClick = 21,
  FormChar = 22,
  FormKeyDown = 23,
  FormPaste = 24,
  FormKillFocus = 25,
  ReplaceOutline = 26,
};
inline constexpr size_t kRequestKindCount = 27;

enum class ToolKind : uint8_t {
  AssemblePages = 0,
  SplitDocument = 1,
  ExportImages = 2,
  ExportText = 3,
  SaveAs = 4,
  AddPassword = 5,
  RemovePassword = 6,
  MakeSmaller = 7,
  RecognizeTextToFile = 8,
  SignDocument = 9,
  ResizePages = 10,
  PrintDocument = 11,
};
inline constexpr size_t kToolKindCount = 12;

enum class EventKind : uint8_t {
  DocumentOpened = 0,
  OutlineLoaded = 1,
  DocumentChanged = 2,
  TextEditState = 3,
  FormFocus = 4,
  DocumentFlag = 5,
  TextEditClosed = 6,
  CompareResult = 7,
  AnnotationNote = 8,
  Notice = 9,
  ToolFinished = 10,
  PageSizesChanged = 11,
  OpenFailed = 12,
  PageTextLoaded = 13,
  FindHits = 14,
  FindFinished = 15,
  PageRendered = 16,
  RecentPreview = 17,
  EngineFailed = 18,
};
inline constexpr size_t kEventKindCount = 19;

}  // namespace brisvel
