// The script-visible names of the image class and the image module: member, function and option
// names, the quality and media-type texts and the fixed messages.

#ifndef APP_API_IMAGE_IMAGE_NAMES_H_
#define APP_API_IMAGE_IMAGE_NAMES_H_

namespace app {

inline constexpr char kImageClassName[] = "NativeImage";
inline constexpr char kImageModuleName[] = "image";

// Members, in prototype order.
inline constexpr char kEncodePngName[] = "toPNG";
inline constexpr char kEncodeJpegName[] = "toJPEG";
inline constexpr char kCopyBitmapName[] = "toBitmap";
inline constexpr char kShareBitmapName[] = "getBitmap";
inline constexpr char kNativeHandleName[] = "getNativeHandle";
inline constexpr char kToDataUrlName[] = "toDataURL";
inline constexpr char kIsEmptyName[] = "isEmpty";
inline constexpr char kGetSizeName[] = "getSize";
inline constexpr char kSetTemplateName[] = "setTemplateImage";
inline constexpr char kIsTemplateName[] = "isTemplateImage";
inline constexpr char kResizeName[] = "resize";
inline constexpr char kCropName[] = "crop";
inline constexpr char kAspectRatioName[] = "getAspectRatio";
inline constexpr char kAddRepresentationName[] = "addRepresentation";
inline constexpr char kEncodePngSecondName[] = "toPng";
inline constexpr char kEncodeJpegSecondName[] = "toJpeg";

// Creation functions of the module.
inline constexpr char kCreateEmptyName[] = "createEmpty";
inline constexpr char kCreateFromPathName[] = "createFromPath";
inline constexpr char kCreateFromBufferName[] = "createFromBuffer";
inline constexpr char kCreateFromDataUrlName[] = "createFromDataURL";
inline constexpr char kCreateForNameName[] = "createFromNamedImage";

// Option keys.
inline constexpr char kWidthKey[] = "width";
inline constexpr char kHeightKey[] = "height";
inline constexpr char kScaleFactorKey[] = "scaleFactor";
inline constexpr char kQualityKey[] = "quality";
inline constexpr char kBufferKey[] = "buffer";
inline constexpr char kDataUrlKey[] = "dataURL";

// Resize quality texts (anything else is the best method).
inline constexpr char kQualityGood[] = "good";
inline constexpr char kQualityBetter[] = "better";

inline constexpr char kPngMediaType[] = "image/png";
inline constexpr char kJpegMediaType[] = "image/jpeg";

inline constexpr char kUnsupportedMessage[] = "Not implemented";

}  // namespace app

#endif  // APP_API_IMAGE_IMAGE_NAMES_H_
