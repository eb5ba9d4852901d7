// OpenCV's VideoCapture over the same films as the whole-process benchmark
// (stepping.sh): COUNT + 1 pictures read forward, or after reading up to
// FROM, COUNT steps back each set by CAP_PROP_POS_FRAMES and read.
//   opencv_film_read forward FILM COUNT
//   opencv_film_read back FILM FROM COUNT
//   opencv_film_read last FILM            the first picture, then the last one
//                                         (by CAP_PROP_FRAME_COUNT)
#include <cstdlib>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    cv::VideoCapture capture(argv[2], cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return 1;
    cv::Mat picture;
    if (!capture.read(picture))
        return 1;
    if (std::strcmp(argv[1], "last") == 0) {
        const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
        capture.set(cv::CAP_PROP_POS_FRAMES, count - 1);
        return count >= 1 && capture.read(picture) ? 0 : 1;
    }
    if (argc < 4)
        return 2;
    if (std::strcmp(argv[1], "forward") == 0) {
        const long count = std::atol(argv[3]);
        for (long i = 0; i < count; ++i) {
            if (!capture.read(picture))
                return 1;
        }
        return 0;
    }
    if (argc < 5)
        return 2;
    const long from = std::atol(argv[3]);
    const long count = std::atol(argv[4]);
    for (long i = 1; i <= from; ++i) {
        if (!capture.read(picture))
            return 1;
    }
    for (long k = 1; k <= count; ++k) {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(from - k));
        if (!capture.read(picture))
            return 1;
    }
    return 0;
}
