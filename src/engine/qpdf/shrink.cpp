#include "engine/qpdf/shrink.h"

#include "engine/qpdf/qpdf_access.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "engine/codec/box_reduce.h"
#include "engine/codec/jpeg_reader.h"
#include "engine/codec/picture_writer.h"

namespace brisvel::qpdf {
namespace {

constexpr long long kLargestSide = 30000;

ObjectId id_of(QPDFObjectHandle object) { return {object.getObjectID(), object.getGeneration()}; }

std::optional<uint32_t> side(QPDFObjectHandle value) {
  if (!value.isInteger()) return std::nullopt;
  const long long v = value.getIntValue();
  if (v < 1 || v > kLargestSide) return std::nullopt;
  return static_cast<uint32_t>(v);
}

// Components of a colour space the recompression can write back as it is:
// 1 or 3, or 0 for any other space.
int components_of(QPDFObjectHandle space) {
  if (space.isName()) {
    const std::string name = space.getName();
    if (name == "/DeviceGray") return 1;
    if (name == "/DeviceRGB") return 3;
    return 0;
  }
  if (!space.isArray() || space.getArrayNItems() < 1) return 0;
  QPDFObjectHandle family = space.getArrayItem(0);
  if (!family.isName()) return 0;
  const std::string name = family.getName();
  if (name == "/CalGray") return 1;
  if (name == "/CalRGB") return 3;
  if (name == "/ICCBased" && space.getArrayNItems() >= 2) {
    QPDFObjectHandle profile = space.getArrayItem(1);
    if (!profile.isStream()) return 0;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3))
      return static_cast<int>(n.getIntValue());
  }
  return 0;
}

std::optional<ImageFilter> filter_of(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isNull()) return ImageFilter::None;
  if (!filter.isName()) return std::nullopt;  // an array, even of one, is passed over
  if (filter.getName() == "/DCTDecode") return ImageFilter::Dct;
  if (filter.getName() == "/FlateDecode") return ImageFilter::Flate;
  return std::nullopt;
}

bool is_image(QPDFObjectHandle dict) {
  QPDFObjectHandle subtype = dict.getKey("/Subtype");
  return subtype.isName() && subtype.getName() == "/Image";
}

// Collects at most `limit` bytes and throws past it: a stream that inflates
// beyond the image it claims to be is abandoned before it can fill memory.
class BoundedSink final : public Pipeline {
 public:
  explicit BoundedSink(size_t limit) : Pipeline("bounded image sink", nullptr), limit_(limit) {
    bytes.reserve(limit);
  }
  void write(unsigned char const* data, size_t len) override {
    if (len > limit_ - bytes.size()) throw std::length_error("the image inflates past its size");
    bytes.insert(bytes.end(), data, data + len);
  }
  void finish() override {}

  Bytes bytes;

 private:
  size_t limit_;
};

std::optional<Bytes> inflated(QPDFObjectHandle stream, size_t expected) {
  BoundedSink sink(expected);
  bool attempted = false;
  try {
    if (!stream.pipeStreamData(&sink, &attempted, 0, qpdf_dl_generalized, true) || !attempted)
      return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return std::move(sink.bytes);
}

// The JPEG's header is read first: a picture that is not the image its
// dictionary describes is passed over before any pixel memory is taken.
std::optional<Bytes> decoded_jpeg(std::span<const uint8_t> jpeg, const ImageShape& shape) {
  const std::optional<JpegHeader> header = read_jpeg_header(jpeg);
  if (!header || header->width != shape.width || header->height != shape.height ||
      header->components != shape.components)
    return std::nullopt;
  const bool grey = shape.components == 1;
  if (grey ? header->colour != JpegColour::Gray
           : header->colour != JpegColour::YCbCr && header->colour != JpegColour::Rgb)
    return std::nullopt;
  const PictureLimits limits{static_cast<uint32_t>(kLargestSide),
                             uint64_t{kLargestSide} * kLargestSide};
  auto decoded = decode_jpeg(jpeg, grey ? PixelLayout::Gray : PixelLayout::Rgb, limits);
  auto* picture = std::get_if<DecodedPicture>(&decoded);
  if (!picture) return std::nullopt;
  return std::move(picture->pixels);
}

std::optional<Bytes> decoded_samples(QPDFObjectHandle stream, const Buffer& raw,
                                     const ImageShape& shape) {
  const size_t expected = size_t{shape.width} * shape.height * shape.components;
  std::optional<Bytes> samples;
  switch (shape.filter) {
    case ImageFilter::None:
      samples.emplace(raw.getBuffer(), raw.getBuffer() + raw.getSize());
      break;
    case ImageFilter::Flate:
      samples = inflated(stream, expected);
      break;
    case ImageFilter::Dct:
      samples = decoded_jpeg(std::span<const uint8_t>(raw.getBuffer(), raw.getSize()), shape);
      break;
  }
  if (!samples || samples->size() != expected) return std::nullopt;
  return samples;
}

// One candidate image written again as JPEG when that is clearly smaller;
// whether it was.
bool recompress(QPDFObjectHandle stream, const ImageShape& shape, const Buffer& raw) {
  std::optional<Bytes> samples = decoded_samples(stream, raw, shape);
  if (!samples) return false;
  const PixelSize size = target_size(shape.width, shape.height, kLongestImageSide);
  const bool size_changed = size != PixelSize{shape.width, shape.height};
  if (size_changed) {
    *samples = box_reduce(*samples, shape.width, shape.height, shape.components, size.width,
                          size.height);
    if (samples->empty()) return false;
  }
  std::optional<Bytes> jpeg =
      encode_jpeg({*samples, size.width, size.height, shape.components}, kRecompressQuality);
  samples.reset();  // one image's pixels at a time
  if (!jpeg || !keep_new(jpeg->size(), raw.getSize(), shape.filter == ImageFilter::Dct,
                         size_changed))
    return false;
  stream.replaceStreamData(std::string(jpeg->begin(), jpeg->end()),
                           QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
  QPDFObjectHandle dict = stream.getDict();
  dict.removeKey("/DecodeParms");
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(size.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(size.height));
  return true;
}

std::set<ObjectId> mask_ids_of(const std::vector<QPDFObjectHandle>& objects) {
  std::set<ObjectId> ids;
  for (QPDFObjectHandle object : objects) {
    if (!object.isStream()) continue;
    QPDFObjectHandle dict = object.getDict();
    for (const char* key : {"/SMask", "/Mask"}) {
      QPDFObjectHandle mask = dict.getKey(key);
      if (mask.isIndirect()) ids.insert(id_of(mask));
    }
  }
  return ids;
}

std::array<unsigned char, 32> sha256(const Buffer& data) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.getBuffer(), data.getSize(), digest.data(), &length, EVP_sha256(),
                 nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return digest;
}

// Two images are the same when their dictionaries (without /Length, which may
// be an indirect object of its own), stored lengths and stored bytes are.
// The bytes enter as their digest, so the keys stay small however large the
// images are.
std::string merge_key(QPDFObjectHandle stream, const Buffer& raw) {
  QPDFObjectHandle dict = stream.getDict().shallowCopy();
  dict.removeKey("/Length");
  const std::array<unsigned char, 32> digest = sha256(raw);
  std::string key(digest.begin(), digest.end());
  key += std::to_string(raw.getSize());
  key += '\n';
  key += dict.unparse();
  return key;
}

using Replacements = std::map<ObjectId, QPDFObjectHandle>;

// Every reference to a merged image inside `object`'s direct arrays and
// dictionaries points at the kept one. Indirect objects are not entered:
// each is visited on its own.
void replace_references(QPDFObjectHandle object, const Replacements& replacements) {
  const auto replacement = [&](QPDFObjectHandle value) -> std::optional<QPDFObjectHandle> {
    if (!value.isIndirect()) return std::nullopt;
    auto found = replacements.find(id_of(value));
    if (found == replacements.end()) return std::nullopt;
    return found->second;
  };
  if (object.isDictionary()) {
    for (const std::string& key : object.getKeys()) {
      QPDFObjectHandle value = object.getKey(key);
      if (auto kept = replacement(value))
        object.replaceKey(key, *kept);
      else if (!value.isIndirect())
        replace_references(value, replacements);
    }
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) {
      QPDFObjectHandle value = object.getArrayItem(i);
      if (auto kept = replacement(value))
        object.setArrayItem(i, *kept);
      else if (!value.isIndirect())
        replace_references(value, replacements);
    }
  }
}

// The stored bytes of an image stream; null for other objects and for data
// that cannot be read, which the writer then copies as it can.
std::shared_ptr<Buffer> stored_image_data(QPDFObjectHandle object) {
  if (!object.isStream() || !is_image(object.getDict())) return nullptr;
  try {
    return object.getRawStreamData();
  } catch (const std::exception&) {
    return nullptr;
  }
}

// zlib's best compression for what the writer compresses while it lives: the
// object streams and the streams that had no filter. qpdf keeps the level as
// one setting for the whole library; the engine thread is its only user, and
// every other write keeps zlib's default.
class BestCompression {
 public:
  BestCompression() { Pl_Flate::setCompressionLevel(9); }
  ~BestCompression() { Pl_Flate::setCompressionLevel(-1); }  // Z_DEFAULT_COMPRESSION
  BestCompression(const BestCompression&) = delete;
  BestCompression& operator=(const BestCompression&) = delete;
};

std::vector<QPDFObjectHandle> objects_by_id(QPDF& document) {
  std::vector<QPDFObjectHandle> objects = document.getAllObjects();
  std::sort(objects.begin(), objects.end(),
            [](QPDFObjectHandle a, QPDFObjectHandle b) { return id_of(a) < id_of(b); });
  return objects;
}

}  // namespace

std::optional<ImageShape> candidate_image(QPDFObjectHandle dict, size_t stored_length,
                                          ObjectId id, const std::set<ObjectId>& mask_ids) {
  if (!dict.isDictionary() || !is_image(dict) || mask_ids.contains(id)) return std::nullopt;
  QPDFObjectHandle stencil = dict.getKey("/ImageMask");
  if (stencil.isBool() && stencil.getBoolValue()) return std::nullopt;
  if (stored_length < kSmallestRecompressed || dict.hasKey("/Decode") ||
      dict.getKey("/Mask").isArray())
    return std::nullopt;
  const std::optional<uint32_t> width = side(dict.getKey("/Width"));
  const std::optional<uint32_t> height = side(dict.getKey("/Height"));
  QPDFObjectHandle depth = dict.getKey("/BitsPerComponent");
  if (!width || !height || !depth.isInteger() || depth.getIntValue() != 8) return std::nullopt;
  const int components = components_of(dict.getKey("/ColorSpace"));
  const std::optional<ImageFilter> filter = filter_of(dict);
  if (components == 0 || !filter) return std::nullopt;
  if (*filter == ImageFilter::Dct) {
    QPDFObjectHandle parameters = dict.getKey("/DecodeParms");
    if (parameters.isDictionary() && parameters.hasKey("/ColorTransform")) return std::nullopt;
  }
  return ImageShape{*width, *height, components, *filter};
}

std::variant<Shrunk, Failure> shrink_document(std::span<const uint8_t> pdf,
                                              const Message& refused) {
  return guarded(refused, [&]() -> std::variant<Shrunk, Failure> {
    std::unique_ptr<QPDF> document = read_memory(pdf);
    if (encrypted(*document)) return Failure{refused, "qpdf: the document is encrypted"};
    const std::vector<QPDFObjectHandle> objects = objects_by_id(*document);
    const std::set<ObjectId> mask_ids = mask_ids_of(objects);
    Shrunk result;
    for (QPDFObjectHandle object : objects) {
      std::shared_ptr<Buffer> raw = stored_image_data(object);
      if (!raw) continue;
      if (auto shape = candidate_image(object.getDict(), raw->getSize(), id_of(object), mask_ids))
        if (recompress(object, *shape, *raw)) ++result.counts.recompressed;
    }

    // Merging looks at the images as they are now, recompressed ones included.
    std::unordered_map<std::string, QPDFObjectHandle> seen_images;
    Replacements replacements;
    for (QPDFObjectHandle object : objects) {
      std::shared_ptr<Buffer> raw = stored_image_data(object);
      if (!raw || raw->getSize() < kSmallestMerged) continue;
      auto [kept, inserted] = seen_images.try_emplace(merge_key(object, *raw), object);
      if (!inserted) replacements.emplace(id_of(object), kept->second);
    }
    if (!replacements.empty()) {
      for (QPDFObjectHandle object : objects)
        replace_references(object.isStream() ? object.getDict() : object, replacements);
      replace_references(document->getTrailer(), replacements);
      result.counts.merged = replacements.size();
    }

    const BestCompression best;
    QPDFWriter writer(*document);
    writer.setOutputMemory();
    writer.setLinearization(false);
    // Objects nothing reaches (the merged duplicates among them) are left
    // out by default; streams without a filter are compressed. Flate streams
    // are compressed again at the best level, and the other general filters
    // (LZW, ASCII85, run length) become Flate: both lose nothing and can only
    // make the copy smaller. Image codecs (DCT, JPX, JBIG2, CCITT) pass as
    // they are.
    writer.setObjectStreamMode(qpdf_o_generate);
    writer.setCompressStreams(true);
    writer.setDecodeLevel(qpdf_dl_generalized);
    writer.setRecompressFlate(true);
    writer.write();
    result.pdf = written_bytes(writer);
    return result;
  });
}

}  // namespace brisvel::qpdf
