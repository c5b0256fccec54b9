/*
 * Adds a new form field to an open document by rewriting the document's bytes with qpdf. The
 * requested display rectangle is first mapped into user space. The rewritten bytes are then
 * reloaded, and the bytes from before the change are pushed as an undo snapshot. After success the
 * handler reports whether the document now has a form, along with the changed page metrics.
 */
#include "engine/ops/form_field_create.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/ops/annotate.h"
#include "engine/ops/context.h"
#include "engine/ops/editable.h"
#include "engine/ops/page_metrics.h"
#include "engine/ops/page_text.h"
#include "engine/ops/save.h"
#include "engine/qpdf/form_fields.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

Message could_not_create() {
  return std::string(tr("양식 칸을 만들지 못했습니다", "Could not create the form field"));
}

// The field as written: the request's display rectangle in user space.
std::variant<qpdf::NewField, Failure> new_field(OpContext& context, const CreateFormField& request) {
  const PageSize size = displayed_page_size(context, request.doc, request.page);
  FPDF_PAGE page = context.page(request.doc, request.page);
  if (!page)
    return Failure{std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")),
                   "page " + std::to_string(request.page) + " does not load"};
  const RectF& r = request.rect;
  // Both corners are mapped separately; min and max then order them, whichever way the mapping
  // turns the axes.
  const auto a = display_to_user(context.lib(), page, size, PointF{r.x, r.y});
  const auto b = display_to_user(context.lib(), page, size, PointF{r.x + r.w, r.y + r.h});
  if (!a || !b) return Failure{could_not_create(), "no display mapping of the page"};
  return qpdf::NewField{request.page,        std::min(a->x, b->x), std::min(a->y, b->y),
                        std::max(a->x, b->x), std::max(a->y, b->y), request.kind};
}

std::optional<Failure> create(OpContext& context, const CreateFormField& request,
                              DocumentEntry& entry) {
  // A document with a security handler is refused, since the qpdf rewrite works on bytes that
  // cannot be read without the password.
  if (context.lib().FPDF_GetSecurityHandlerRevision(entry.document()) >= 0)
    return password_protected();
  auto field = new_field(context, request);
  if (auto* failure = std::get_if<Failure>(&field)) return std::move(*failure);
  BytesOrFailure before = current_document_bytes(context, request.doc);
  if (auto* failure = std::get_if<Failure>(&before)) return std::move(*failure);
  auto after = qpdf::add_form_field(std::get<Bytes>(before), std::get<qpdf::NewField>(field),
                                    could_not_create());
  if (auto* failure = std::get_if<Failure>(&after)) return std::move(*failure);
  // On a failed reload the document stays as it was, so no undo step is recorded.
  if (auto failed = context.reload(request.doc, std::move(std::get<Bytes>(after))))
    return failed;
  UndoStacks& stacks = context.undo_stacks();
  stacks.keep_only_snapshots(request.doc);
  // The snapshot is pushed only after the reload succeeded, and holds the bytes from before the
  // field was added.
  stacks.push(request.doc, Snapshot{std::move(std::get<Bytes>(before))});
  return std::nullopt;
}

}  // namespace

void handle(OpContext& context, const CreateFormField& request) {
  DocumentEntry* entry = editable_document(context, request.doc);
  if (!entry) return;
  std::optional<Failure> failed;
  try {
    failed = create(context, request, *entry);
  } catch (const std::bad_alloc&) {
    failed = Failure{could_not_create(), exception_cause(std::current_exception())};
  }
  if (failed) {
    context.send(Notice{failed->message, failed->cause});
    return;
  }
  // The entry is looked up again after the reload instead of reusing the earlier pointer; a
  // missing document reports no form.
  entry = context.document(request.doc);
  context.send(DocumentFlag{request.doc, entry && entry->has_form()});
  context.send(page_metrics_changed(context, request.doc,
                                    context.undo_stacks().depth(request.doc)));
}

}  // namespace brisvel
