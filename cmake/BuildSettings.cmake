# Addresses built into the program; the Linux build and the Windows suite
# (windows/CMakeLists.txt) both take them from here.
set(TEVLO_NEWS_BASE_URL "https://news.tevlo.example/" CACHE STRING "Root address of the watched news site (ends in /)")
set(TEVLO_MAKER_BASE_URL "https://www.tevlo-software.example/" CACHE STRING "Root address of the maker's web site (ends in /)")
set(TEVLO_SUPPORT_EMAIL "support@tevlo-software.example" CACHE STRING "Support mail address")
