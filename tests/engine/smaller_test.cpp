// Making files smaller: the size rules, the image candidates read from real
// qpdf dictionaries, the reduction and encoding of pixels, and the whole job
// on documents built here with images of every kind it must handle or leave.
#include "engine/ops/make_smaller.h"

#include <gtest/gtest.h>

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "direct_engine.h"
#include "engine/codec/box_reduce.h"
#include "engine/codec/jpeg_reader.h"
#include "engine/codec/picture_writer.h"
#include "engine/pdfium/handles.h"
#include "engine/qpdf/shrink.h"
#include "fixtures/command.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::TempDir;
using qpdf::ImageFilter;
using qpdf::ImageShape;
namespace fs = std::filesystem;
using H = QPDFObjectHandle;

// ---- Sizes and thresholds ---------------------------------------------------------------

TEST(SmallerSizes, SizesAreKilobytesRoundedUpThenMegabytesWithOneDecimal) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 KB"},           {1, "1 KB"},          {1024, "1 KB"},
      {1025, "2 KB"},        {655360, "640 KB"},   {1048575, "1024 KB"},
      {1048576, "1.0 MB"},   {1572864, "1.5 MB"},  {1101005, "1.1 MB"},  // 1.05 rounds up
      {10 * 1048576 - 1, "10.0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
  EXPECT_EQ(size_report(1572864, 655360),
            std::string(tr("용량을 줄였습니다", "Made smaller")) + ": 1.5 MB \u2192 640 KB");
}

TEST(SmallerSizes, ACopyMustSaveFivePercentAndANewEncodingBeClearlySmaller) {
  EXPECT_FALSE(worth_writing(950000, 1000000));
  EXPECT_TRUE(worth_writing(949999, 1000000));
  EXPECT_FALSE(worth_writing(0, 0));

  const struct {
    uint64_t new_length, stored;
    bool was_dct, size_changed, kept;
  } cases[] = {
      {699, 1000, true, false, true},    // a JPEG at its own size: below 70 %
      {700, 1000, true, false, false},
      {899, 1000, true, true, true},     // reduced: below 90 %
      {900, 1000, true, true, false},
      {899, 1000, false, false, true},   // raw or Flate: below 90 %
      {900, 1000, false, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qpdf::keep_new(c.new_length, c.stored, c.was_dct, c.size_changed), c.kept)
        << c.new_length << "/" << c.stored << " dct " << c.was_dct << " resized "
        << c.size_changed;
}

TEST(SmallerSizes, TheLongerSideComesDownTo1800) {
  const struct {
    uint32_t w, h;
    PixelSize target;
  } cases[] = {
      {4000, 3000, {1800, 1350}}, {1801, 10, {1800, 9}},   {2550, 3300, {1390, 1800}},
      {1, 30000, {1, 1800}},      {1800, 1800, {1800, 1800}}, {30000, 30000, {1800, 1800}},
      {30000, 2, {1800, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(target_size(c.w, c.h, qpdf::kLongestImageSide), c.target) << c.w << "x" << c.h;
}

// ---- Pixels -----------------------------------------------------------------------------

TEST(BoxReduce, EveryNewPixelIsTheAreaWeightedMeanOfWhatItCovers) {
  // 2x2 grey to one pixel.
  EXPECT_EQ(box_reduce(std::vector<uint8_t>{0, 100, 200, 100}, 2, 2, 1, 1, 1),
            std::vector<uint8_t>({100}));
  // 3 to 2 across: the middle pixel is split between both.
  EXPECT_EQ(box_reduce(std::vector<uint8_t>{0, 90, 180}, 3, 1, 1, 2, 1),
            std::vector<uint8_t>({30, 150}));
  // The same down, per component of RGB.
  EXPECT_EQ(box_reduce(std::vector<uint8_t>{0, 255, 9, 90, 255, 9, 180, 255, 9}, 1, 3, 3, 1, 2),
            std::vector<uint8_t>({30, 255, 9, 150, 255, 9}));
  // Sizes that do not fit give nothing.
  EXPECT_TRUE(box_reduce(std::vector<uint8_t>{1, 2, 3}, 3, 1, 1, 4, 1).empty());
  EXPECT_TRUE(box_reduce(std::vector<uint8_t>{1, 2, 3}, 2, 1, 1, 1, 1).empty());
  EXPECT_TRUE(box_reduce(std::vector<uint8_t>{1, 2, 3}, 3, 1, 1, 0, 1).empty());
}

TEST(BoxReduce, AnOddReductionKeepsTheOverallMean) {
  std::mt19937 random(7);
  const uint32_t w = 97, h = 61, nw = 40, nh = 23;
  std::vector<uint8_t> samples(size_t{w} * h * 3);
  for (uint8_t& s : samples) s = static_cast<uint8_t>(random());
  const std::vector<uint8_t> reduced = box_reduce(samples, w, h, 3, nw, nh);
  ASSERT_EQ(reduced.size(), size_t{nw} * nh * 3);
  for (int k = 0; k < 3; ++k) {
    double before = 0, after = 0;
    for (size_t i = k; i < samples.size(); i += 3) before += samples[i];
    for (size_t i = k; i < reduced.size(); i += 3) after += reduced[i];
    EXPECT_NEAR(before / (w * h), after / (nw * nh), 0.6) << "component " << k;
  }
}

TEST(JpegEncoding, GreyAndRgbSamplesBecomeABaselineJpegOfTheirSize) {
  for (int components : {1, 3}) {
    std::vector<uint8_t> samples(size_t{40} * 30 * components);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
    const auto jpeg = encode_jpeg({samples, 40, 30, components}, 75);
    ASSERT_TRUE(jpeg) << components;
    const auto header = read_jpeg_header(*jpeg);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 40u);
    EXPECT_EQ(header->height, 30u);
    EXPECT_EQ(header->components, components);
    // SOF0: baseline, never progressive.
    const std::string text(jpeg->begin(), jpeg->end());
    EXPECT_NE(text.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(text.find("\xFF\xC2"), std::string::npos);
  }
  const std::vector<uint8_t> short_samples(10);
  EXPECT_FALSE(encode_jpeg({short_samples, 40, 30, 3}, 75));
  EXPECT_FALSE(encode_jpeg({short_samples, 0, 10, 1}, 75));
  EXPECT_FALSE(encode_jpeg({std::vector<uint8_t>(40), 10, 1, 4}, 75)) << "four components";
}

// ---- Candidates -------------------------------------------------------------------------

TEST(SmallerCandidates, OnlyPlainEightBitGreyAndRgbImagesAreTaken) {
  QPDF q;
  q.emptyPDF();
  const auto icc = [&](int n) {
    H profile = H::newStream(&q, std::string(100, 'p'));
    profile.getDict().replaceKey("/N", H::newInteger(n));
    return H::newArray({H::newName("/ICCBased"), profile});
  };
  const std::set<qpdf::ObjectId> masks{{20, 0}};
  const std::string base =
      "/Type /XObject /Subtype /Image /Width 100 /Height 50 /BitsPerComponent 8 "
      "/ColorSpace /DeviceRGB /Filter /FlateDecode";
  const auto set = [](const char* key, H value) {
    return [key, value](H& d) { d.replaceKey(key, value); };
  };
  const auto none = [](H&) {};
  const ImageShape flate_rgb{100, 50, 3, ImageFilter::Flate};
  const struct {
    const char* what;
    std::function<void(H&)> change;
    size_t stored;
    std::pair<int, int> id;
    std::optional<ImageShape> shape;
  } cases[] = {
      {"Flate RGB", none, 20000, {10, 0}, flate_rgb},
      {"raw grey",
       [](H& d) {
         d.removeKey("/Filter");
         d.replaceKey("/ColorSpace", H::newName("/DeviceGray"));
       },
       20000, {10, 0}, ImageShape{100, 50, 1, ImageFilter::None}},
      {"DCT", set("/Filter", H::newName("/DCTDecode")), 20000, {10, 0},
       ImageShape{100, 50, 3, ImageFilter::Dct}},
      {"CalRGB", set("/ColorSpace", H::parse("[/CalRGB << /WhitePoint [1 1 1] >>]")), 20000,
       {10, 0}, flate_rgb},
      {"ICC with 3", set("/ColorSpace", icc(3)), 20000, {10, 0}, flate_rgb},
      {"a stream as mask", set("/Mask", H::newStream(&q, "m")), 20000, {10, 0}, flate_rgb},
      {"stencil mask", set("/ImageMask", H::newBool(true)), 20000, {10, 0}, std::nullopt},
      {"decode array", set("/Decode", H::parse("[1 0 1 0 1 0]")), 20000, {10, 0}, std::nullopt},
      {"colour-key mask", set("/Mask", H::parse("[0 10 0 10 0 10]")), 20000, {10, 0},
       std::nullopt},
      {"16 bits", set("/BitsPerComponent", H::newInteger(16)), 20000, {10, 0}, std::nullopt},
      {"indexed", set("/ColorSpace", H::parse("[/Indexed /DeviceRGB 1 <000000FFFFFF>]")), 20000,
       {10, 0}, std::nullopt},
      {"CMYK", set("/ColorSpace", H::newName("/DeviceCMYK")), 20000, {10, 0}, std::nullopt},
      {"ICC with 4", set("/ColorSpace", icc(4)), 20000, {10, 0}, std::nullopt},
      {"filter array", set("/Filter", H::parse("[/FlateDecode]")), 20000, {10, 0}, std::nullopt},
      {"other filter", set("/Filter", H::newName("/JPXDecode")), 20000, {10, 0}, std::nullopt},
      {"19999 bytes", none, 19999, {10, 0}, std::nullopt},
      {"named as a mask", none, 20000, {20, 0}, std::nullopt},
      {"width 0", set("/Width", H::newInteger(0)), 20000, {10, 0}, std::nullopt},
      {"height 30001", set("/Height", H::newInteger(30001)), 20000, {10, 0}, std::nullopt},
      {"width 30000", set("/Width", H::newInteger(30000)), 20000, {10, 0},
       ImageShape{30000, 50, 3, ImageFilter::Flate}},
      {"not an image", set("/Subtype", H::newName("/Form")), 20000, {10, 0}, std::nullopt},
      {"DCT with ColorTransform",
       [](H& d) {
         d.replaceKey("/Filter", H::newName("/DCTDecode"));
         d.replaceKey("/DecodeParms", H::parse("<< /ColorTransform 0 >>"));
       },
       20000, {10, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    H dict = H::parse("<< " + base + " >>");
    c.change(dict);
    EXPECT_EQ(qpdf::candidate_image(dict, c.stored, c.id, masks), c.shape) << c.what;
  }
}

// ---- The job on whole documents ---------------------------------------------------------

std::string deflated(const std::string& data) {
  Pl_Buffer out("deflated");
  Pl_Flate flate("deflate", &out, Pl_Flate::a_deflate);
  flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  flate.finish();
  const auto buffer = out.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// A photograph-like RGB picture: smooth colour with grain, which Flate keeps
// large and JPEG makes small.
std::string grainy_rgb(uint32_t w, uint32_t h, int grain, unsigned seed) {
  std::mt19937 random(seed);
  std::string samples(size_t{w} * h * 3, '\0');
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k) {
        const int base = k == 0 ? x * 255 / w : k == 1 ? y * 255 / h : 128;
        const int value = base + static_cast<int>(random() % (2 * grain + 1)) - grain;
        samples[(size_t{y} * w + x) * 3 + k] = static_cast<char>(std::clamp(value, 0, 255));
      }
  return samples;
}

// Rows with a PNG filter byte (0: none) in front, as a predictor 15 stream holds them.
std::string with_png_rows(const std::string& samples, uint32_t row_bytes) {
  std::string out;
  for (size_t at = 0; at < samples.size(); at += row_bytes) {
    out += '\0';
    out.append(samples, at, row_bytes);
  }
  return out;
}

// Builds a one-page document with qpdf: images drawn side by side under a
// line of text.
class ImageDocument {
 public:
  ImageDocument() {
    q_.emptyPDF();
    xobjects_ = H::newDictionary();
  }

  // An image stream with `data` stored as it is under `filter` (null: none).
  H add_image(const std::string& dict, const std::string& data, H filter = H::newNull(),
              H parameters = H::newNull()) {
    H image = H::newStream(&q_);
    image.replaceStreamData(data, filter, parameters);
    H entries = H::parse("<< /Type /XObject /Subtype /Image " + dict + " >>");
    for (const auto& [key, value] : entries.getDictAsMap()) image.getDict().replaceKey(key, value);
    return image;
  }
  // Draws `image` in the next slot of the page.
  void draw(H image) {
    const std::string name = "/Im" + std::to_string(drawn_++);
    xobjects_.replaceKey(name, image);
    const int column = (drawn_ - 1) % 4, row = (drawn_ - 1) / 4;
    content_ += "q 140 0 0 100 " + std::to_string(10 + column * 150) + " " +
                std::to_string(330 - row * 110) + " cm " + name + " Do Q\n";
  }
  void write(const fs::path& path) {
    H page = q_.makeIndirectObject(H::parse(
        "<< /Type /Page /MediaBox [0 0 610 450] /Resources << /Font << /F1 << /Type /Font "
        "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"));
    page.getKey("/Resources").replaceKey("/XObject", xobjects_);
    page.replaceKey("/Contents",
                    H::newStream(&q_, content_ + "BT /F1 14 Tf 20 20 Td (Hello smaller) Tj ET\n"));
    q_.addPage(page, false);
    QPDFWriter writer(q_, path.c_str());
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.write();
  }
  QPDF& pdf() { return q_; }

 private:
  QPDF q_;
  H xobjects_;
  std::string content_;
  int drawn_ = 0;
};

class MakingSmaller : public ::testing::Test {
 protected:
  void open(DocId doc, const fs::path& path) {
    e_.only<DocumentOpened>(OpenDocument{path, std::nullopt, doc});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }

  // The job's ToolFinished and the notice that follows it, if any.
  std::pair<ToolFinished, std::optional<Notice>> run(DocId doc, const fs::path& output) {
    e_.engine->handle(RunTool{MakeSmaller{doc, output}, 5});
    std::vector<EngineEvent> sent = e_.events();
    EXPECT_GE(sent.size(), 1u);
    if (sent.empty() || !std::holds_alternative<ToolFinished>(sent[0])) return {};
    std::optional<Notice> notice;
    if (sent.size() > 1 && std::holds_alternative<Notice>(sent[1]))
      notice = std::get<Notice>(sent[1]);
    return {std::get<ToolFinished>(sent[0]), notice};
  }
  static std::string failure(const ToolFinished& finished) {
    const auto* message = std::get_if<Message>(&finished.result);
    return message ? *message : "(no failure)";
  }
  // Opens `input` as document 1 and makes it smaller into `output`, which
  // must succeed; the notice that followed.
  std::optional<Notice> shrink_into(const fs::path& input, const fs::path& output) {
    open(1, input);
    auto [finished, notice] = run(1, output);
    EXPECT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result))
        << failure(finished) << " / " << finished.cause;
    return notice;
  }

  // Page 0 rendered at a quarter of its points, and its text.
  struct Page {
    std::vector<uint8_t> pixels;
    std::string text;
  };
  Page page_of(const fs::path& path) {
    const std::string bytes = fixtures::read_file(path);
    pdfium::DocumentHandle doc(&lib(),
                               lib().FPDF_LoadMemDocument64(bytes.data(), bytes.size(), nullptr));
    if (!doc) return {};
    pdfium::PageHandle page(&lib(), lib().FPDF_LoadPage(doc.get(), 0));
    if (!page) return {};
    FS_SIZEF size{0, 0};
    lib().FPDF_GetPageSizeByIndexF(doc.get(), 0, &size);
    const int w = static_cast<int>(size.width / 4), h = static_cast<int>(size.height / 4);
    Page result{std::vector<uint8_t>(size_t(w) * h * 4), {}};
    pdfium::BitmapHandle bitmap(
        &lib(), lib().FPDFBitmap_CreateEx(w, h, pdfium::kBitmapBGRx, result.pixels.data(), w * 4));
    lib().FPDFBitmap_FillRect(bitmap.get(), 0, 0, w, h, 0xFFFFFFFF);
    lib().FPDF_RenderPageBitmap(bitmap.get(), page.get(), 0, 0, w, h, 0, 0);
    pdfium::TextPageHandle text(&lib(), lib().FPDFText_LoadPage(page.get()));
    for (int i = 0; i < lib().FPDFText_CountChars(text.get()); ++i)
      result.text += static_cast<char>(lib().FPDFText_GetUnicode(text.get(), i));
    return result;
  }
  static double mean_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

// Image streams of a written file by their size.
std::multimap<std::pair<long long, long long>, H> images_of(QPDF& pdf) {
  std::multimap<std::pair<long long, long long>, H> images;
  for (H object : pdf.getAllObjects())
    if (object.isStream() && object.getDict().getKey("/Subtype").isName() &&
        object.getDict().getKey("/Subtype").getName() == "/Image")
      images.emplace(std::make_pair(object.getDict().getKey("/Width").getIntValue(),
                                    object.getDict().getKey("/Height").getIntValue()),
                     object);
  return images;
}

using Images = std::multimap<std::pair<long long, long long>, H>;

H image_of(const Images& images, std::pair<long long, long long> size) {
  return images.find(size)->second;
}

std::span<const uint8_t> as_bytes(const std::string& data) {
  return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

std::string decoded_data(H stream) {
  const auto buffer = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::string raw_data(H stream) {
  const auto buffer = stream.getRawStreamData();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

TEST_F(MakingSmaller, ImagesAreRecompressedMergedOrLeftAsTheRulesSay) {
  ImageDocument doc;
  // A large grainy photograph with a soft mask, stored with a PNG predictor.
  H mask = doc.add_image("/Width 2000 /Height 1500 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                         deflated(std::string(size_t{2000} * 1500, '\xFF')),
                         H::newName("/FlateDecode"));
  H photo = doc.add_image("/Width 2000 /Height 1500 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                          deflated(with_png_rows(grainy_rgb(2000, 1500, 40, 1), 6000)),
                          H::newName("/FlateDecode"),
                          H::parse("<< /Predictor 15 /Colors 3 /BitsPerComponent 8 "
                                   "/Columns 2000 >>"));
  photo.getDict().replaceKey("/SMask", mask);
  doc.draw(photo);
  // A JPEG saved at high quality, kept at its size.
  const std::string smooth = grainy_rgb(800, 600, 3, 2);
  const auto fine_jpeg = encode_jpeg(
      {as_bytes(smooth), 800, 600, 3}, 98);
  ASSERT_TRUE(fine_jpeg);
  H jpeg = doc.add_image("/Width 800 /Height 600 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                         std::string(fine_jpeg->begin(), fine_jpeg->end()),
                         H::newName("/DCTDecode"));
  doc.draw(jpeg);
  // The same logo stored ten times.
  const std::string logo = grainy_rgb(20, 10, 60, 3);
  for (int i = 0; i < 10; ++i)
    doc.draw(
        doc.add_image("/Width 20 /Height 10 /BitsPerComponent 8 /ColorSpace /DeviceRGB", logo));
  // Left alone: a /Decode array.
  const std::string inverted_samples = grainy_rgb(300, 200, 127, 4);
  doc.draw(doc.add_image("/Width 300 /Height 200 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                         "/Decode [1 0 1 0 1 0]",
                         deflated(inverted_samples), H::newName("/FlateDecode")));
  const fs::path input = dir_ / "photos.pdf", output = dir_ / "photos (smaller).pdf";
  doc.write(input);

  const std::optional<Notice> notice = shrink_into(input, output);
  ASSERT_TRUE(fs::exists(output));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, size_report(fs::file_size(input), fs::file_size(output)));
  EXPECT_LT(fs::file_size(output) * 4, fs::file_size(input));

  QPDF out;
  out.processFile(output.c_str());
  auto images = images_of(out);
  ASSERT_EQ(images.count({1800, 1350}), 1u);
  H small_photo = image_of(images, {1800, 1350});
  EXPECT_EQ(small_photo.getDict().getKey("/Filter").unparse(), "/DCTDecode");
  EXPECT_FALSE(small_photo.getDict().hasKey("/DecodeParms"));
  const std::string photo_data = raw_data(small_photo);
  const auto header = read_jpeg_header(as_bytes(photo_data));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 1800u);
  EXPECT_EQ(header->components, 3);
  // The mask is named by the photo still, and was not recompressed.
  H kept_mask = small_photo.getDict().getKey("/SMask");
  ASSERT_TRUE(kept_mask.isStream());
  EXPECT_EQ(kept_mask.getDict().getKey("/Width").getIntValue(), 2000);
  EXPECT_EQ(kept_mask.getDict().getKey("/Filter").unparse(), "/FlateDecode");

  ASSERT_EQ(images.count({800, 600}), 1u);
  H smaller_jpeg = image_of(images, {800, 600});
  EXPECT_EQ(smaller_jpeg.getDict().getKey("/Filter").unparse(), "/DCTDecode");
  EXPECT_LT(raw_data(smaller_jpeg).size() * 10, fine_jpeg->size() * 7);

  ASSERT_EQ(images.count({20, 10}), 1u) << "the ten logos are one object";
  const QPDFObjGen logo_id = image_of(images, {20, 10}).getObjGen();
  int logo_uses = 0;
  H out_page = out.getAllPages()[0];
  for (auto [name, value] : out_page.getKey("/Resources").getKey("/XObject").getDictAsMap())
    if (value.getObjGen() == logo_id) ++logo_uses;
  EXPECT_EQ(logo_uses, 10);

  ASSERT_EQ(images.count({300, 200}), 1u);
  H decode = image_of(images, {300, 200});
  // Flate may be compressed again, but the samples and their filter stay.
  EXPECT_EQ(decode.getDict().getKey("/Filter").unparse(), "/FlateDecode");
  EXPECT_EQ(decoded_data(decode), inverted_samples);
  EXPECT_EQ(decode.getDict().getKey("/Decode").unparse(), "[ 1 0 1 0 1 0 ]");

  // Object streams and a cross-reference stream, so at least version 1.5.
  const std::string xref =
      fixtures::run_command("qpdf --show-xref '" + output.string() + "'").output;
  EXPECT_NE(xref.find("compressed"), std::string::npos) << xref.substr(0, 400);
  const std::string head = fixtures::read_file(output).substr(0, 8);
  ASSERT_EQ(head.substr(0, 5), "%PDF-");
  EXPECT_GE(std::stod(head.substr(5, 3)), 1.5);

  // The page looks the same within JPEG's loss, and its text is still text.
  const Page before = page_of(input), after = page_of(output);
  EXPECT_EQ(after.text, "Hello smaller");
  EXPECT_LT(mean_difference(before.pixels, after.pixels), 4.0);
}

TEST_F(MakingSmaller, ImagesThatLieAboutTheirSizeAreLeftAsTheyAre) {
  ImageDocument doc;
  // Claims 100 x 100 RGB (30000 bytes) but inflates to 64 MB.
  const std::string bomb = deflated(std::string(size_t{64} << 20, '\0'));
  ASSERT_GE(bomb.size(), qpdf::kSmallestRecompressed);
  doc.draw(doc.add_image("/Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceRGB", bomb,
                         H::newName("/FlateDecode")));
  // A JPEG whose header declares 65000 x 65000 inside a 100 x 100 image.
  const std::string tiny = grainy_rgb(8, 8, 0, 5);
  const auto small_jpeg = encode_jpeg({as_bytes(tiny), 8, 8, 3}, 75);
  ASSERT_TRUE(small_jpeg);
  std::string huge(small_jpeg->begin(), small_jpeg->end());
  const size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");  // height, width
  huge.resize(qpdf::kSmallestRecompressed, '\0');
  doc.draw(doc.add_image("/Width 100 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceRGB", huge,
                         H::newName("/DCTDecode")));
  // Something that does shrink, so the copy is written.
  doc.draw(doc.add_image("/Width 600 /Height 400 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                         grainy_rgb(600, 400, 40, 6)));
  const fs::path input = dir_ / "lies.pdf", output = dir_ / "out.pdf";
  doc.write(input);

  shrink_into(input, output);
  ASSERT_TRUE(fs::exists(output));
  QPDF out;
  out.processFile(output.c_str());
  const auto images = images_of(out);
  ASSERT_EQ(images.count({100, 100}), 2u);
  for (auto [it, end] = images.equal_range({100, 100}); it != end; ++it) {
    H image = it->second;
    if (image.getDict().getKey("/Filter").unparse() == "/DCTDecode")
      EXPECT_EQ(raw_data(image), huge);
    else
      EXPECT_EQ(decoded_data(image).size(), size_t{64} << 20) << "the bomb, still Flate";
  }
  ASSERT_EQ(images.count({600, 400}), 1u);
  EXPECT_EQ(image_of(images, {600, 400}).getDict().getKey("/Filter").unparse(), "/DCTDecode");
}

TEST_F(MakingSmaller, ACompactDocumentIsNotWrittenAgain) {
  fixtures::FixtureDocument text;
  text.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
  fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(text));
  ASSERT_EQ(fixtures::run_command("qpdf --object-streams=generate --recompress-flate "
                                  "--compression-level=9 '" + (dir_ / "text.pdf").string() +
                                  "' '" + (dir_ / "packed.pdf").string() + "'")
                .exit_status,
            0);
  open(1, dir_ / "packed.pdf");
  const auto [finished, notice] = run(1, dir_ / "out.pdf");
  EXPECT_EQ(failure(finished),
            std::string(tr("더 줄일 것이 없습니다. 이미 충분히 작은 문서입니다.",
                           "There is nothing more to save. This document is already small.")));
  EXPECT_FALSE(notice);
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

TEST_F(MakingSmaller, ProtectedAndRestrictedDocumentsAreRefused) {
  fixtures::FixtureDocument text;
  text.pages.push_back({300, 200, 0, fixtures::text_at(20, 100, 24, "Hello")});
  fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(text));
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "locked.pdf", "u", "o"));
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "read_only.pdf", "u", "o",
                                          {"--modify=none"}));
  open(1, dir_ / "text.pdf");
  e_.only<DocumentOpened>(OpenDocument{dir_ / "locked.pdf", "u", 2});
  e_.only<DocumentOpened>(OpenDocument{dir_ / "read_only.pdf", "u", 3});
  const std::string restricted(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                  "This document is restricted from this action by a password"));
  const struct {
    DocId doc;
    fs::path output;
    std::string message;
  } cases[] = {
      {2, dir_ / "out.pdf",
       std::string(tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
                      "This document is password-protected. First make a copy without the "
                      "password using Remove password."))},
      {3, dir_ / "out.pdf", restricted},
      {9, dir_ / "out.pdf", restricted},
      {1, dir_ / "text.pdf",
       std::string(tr("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                      "Cannot save over a document that is open. Choose another name."))},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(run(c.doc, c.output).first), c.message) << c.doc;
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
}

// The file's only image is indexed over CMYK: it must come through byte for byte.
TEST_F(MakingSmaller, ARealCmykImageIsNeverRecoloured) {
  const char* corpus = std::getenv("BRISVEL_CORPUS");
  ASSERT_NE(corpus, nullptr) << "BRISVEL_CORPUS is not set";
  const fs::path input = fs::path(corpus) / "img-cmyk-jpeg.pdf";
  QPDF in;
  in.processFile(input.c_str());
  std::string cmyk;
  for (auto [size, image] : images_of(in))
    if (image.getDict().getKey("/ColorSpace").unparse().find("/DeviceCMYK") != std::string::npos)
      cmyk = raw_data(image);
  ASSERT_FALSE(cmyk.empty()) << "the file's CMYK image";

  open(1, input);
  const fs::path output = dir_ / "cmyk.pdf";
  const auto [finished, notice] = run(1, output);
  if (!fs::exists(output)) {
    EXPECT_EQ(failure(finished),
              std::string(tr("더 줄일 것이 없습니다. 이미 충분히 작은 문서입니다.",
                             "There is nothing more to save. This document is already small.")));
    return;
  }
  QPDF out;
  out.processFile(output.c_str());
  bool found = false;
  for (auto [size, image] : images_of(out))
    if (image.getDict().getKey("/ColorSpace").unparse().find("/DeviceCMYK") != std::string::npos)
      found = raw_data(image) == cmyk;
  EXPECT_TRUE(found);
  EXPECT_LT(mean_difference(page_of(input).pixels, page_of(output).pixels), 1.0);
}

}  // namespace
}  // namespace brisvel
