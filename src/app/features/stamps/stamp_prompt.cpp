#include "app/features/stamps/stamp_prompt.h"

#include <algorithm>
#include <utility>

#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {

PromptStampText StampTextPrompt::enter(DocId doc, std::string text) const {
  return PromptStampText{doc, position, std::move(text)};
}

Prompt make_stamp_prompt(DocId doc, uint8_t position) {
  const StampTextPrompt kind{std::min<uint8_t>(position, 7)};
  if (position <= 5)
    return make_prompt(kind, doc, tr("쪽 번호 넣기", "Add page numbers"),
                       tr("번호 모양. {n} 은 쪽 번호, {N} 은 전체 쪽 수. 문서의 글꼴로 넣습니다.",
                          "Number format. {n} is the page number, {N} the page count. Uses the "
                          "document's font."),
                       U"{n} / {N}");
  if (position == 6)
    return make_prompt(kind, doc, tr("머리글 넣기", "Add a header"),
                       tr("모든 쪽의 위 가운데에 넣을 글", "Text for the top centre of every page"));
  return make_prompt(kind, doc, tr("워터마크 넣기", "Add a watermark"),
                     tr("모든 쪽에 비스듬히, 흐리게 넣을 글",
                        "Text to put faintly across every page"));
}

}  // namespace brisvel
