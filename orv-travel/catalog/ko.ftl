### 한국어 Orv Travel.

## 앱과 언어

app_title = Orv Travel
language = 언어
lang_en = English
lang_fr = Français
lang_ar = العربية
restart_direction = 레이아웃 방향을 바꾸려면 선택한 언어로 다시 시작하세요.
lang_de = Deutsch
lang_ja = 日本語
lang_zh = 简体中文
lang_ko = 한국어
use_dark = 다크 모드
use_light = 라이트 모드

## 여행 계획

city_map_label = { $city } 지도
city_map_unavailable = 지도를 사용할 수 없습니다. 여행 계획과 저장은 계속할 수 있습니다.
ticket_class = 좌석 등급
ticket_economy = 이코노미
ticket_business = 비즈니스
ticket_first_class = 일등석
round_trip = 왕복
one_way = 편도

## 도시의 별명

caption_paris = 빛의 도시
caption_tokyo = 일본의 수도
caption_new_york = 빅 애플
caption_london = 빅 스모크
caption_rome = 영원의 도시
caption_barcelona = 가우디의 도시
caption_sydney = 항구의 도시
caption_moscow = 제3의 로마
caption_cape_town = 마더 시티
caption_bangkok = 천사의 도시
caption_toronto = 여왕의 도시
caption_lisbon = 일곱 언덕의 도시
caption_dubai = 황금의 도시
caption_singapore = 사자의 도시
caption_hong_kong = 동양의 진주
caption_melbourne = 만을 품은 도시
caption_berlin = 회색 도시
caption_amsterdam = 북쪽의 베네치아
caption_vancouver = 비의 도시
caption_buenos_aires = 남미의 파리
caption_sao_paulo = 삼파
caption_taipei = 야시장과 타이베이 101
caption_istanbul = 유럽과 아시아가 만나는 곳
caption_mexico_city = 유네스코 디자인 도시
caption_dublin = 아름다운 도시
caption_las_vegas = 죄악의 도시
caption_rio_de_janeiro = 경이로운 도시
caption_cairo = 나일강의 파리

## 도시 이름

city_paris = 파리
city_tokyo = 도쿄
city_new_york = 뉴욕
city_london = 런던
city_rome = 로마
city_barcelona = 바르셀로나
city_sydney = 시드니
city_moscow = 모스크바
city_cape_town = 케이프타운
city_bangkok = 방콕
city_toronto = 토론토
city_lisbon = 리스본
city_dubai = 두바이
city_singapore = 싱가포르
city_hong_kong = 홍콩
city_melbourne = 멜버른
city_berlin = 베를린
city_amsterdam = 암스테르담
city_vancouver = 밴쿠버
city_buenos_aires = 부에노스아이레스
city_sao_paulo = 상파울루
city_taipei = 타이베이
city_istanbul = 이스탄불
city_mexico_city = 멕시코시티
city_dublin = 더블린
city_las_vegas = 라스베이거스
city_rio_de_janeiro = 리우데자네이루
city_cairo = 카이로

## 화면

discover = 둘러보기
my_trip = 내 여행
preferences = 설정
collection = { NUMBER($count, maximumFractionDigits: 0) }개 도시. 가능성으로 가득한 세상.
escape_caption = 오래 기억에 남을 곳을 찾아보세요.
trip_name = 여행 이름
trip_name_hint = 잠깐의 휴식
stay = 체류
stay_length = { NUMBER($count, maximumFractionDigits: 0) }박
save_trip = 내 여행 저장
trip_empty = 다음 이야기는 여기서 시작됩니다.
trip_saved = 꿈꿀 준비가 된 당신의 여행.
saved_note = 이번 세션 동안만 저장됩니다. 여행 영감을 위한 데모이며 예약 서비스가 아닙니다.
edit_trip = 계속 둘러보기
artwork_note = 도시 사진: Orv Travel Photos · Orv로 제작
choose_city = 어디로 떠나시겠어요?
search_cities = 도시 또는 국가 검색
no_cities = 검색과 일치하는 도시가 없습니다.
map_heading = 세계 탐험
map_hint = 핀을 골라 방문을 계획하세요.
map_world = 세계 보기
map_zoom_in = 확대
map_zoom_out = 축소
map_loading = 지도를 불러오는 중…
map_unavailable = 지도를 사용할 수 없습니다. 위의 모든 도시는 계속 둘러볼 수 있습니다.
departure = 출발
departing_on = 출발일 { DATETIME($date, dateStyle: "long") }
return_on = 귀국일 { DATETIME($date, dateStyle: "long") }
travelers = 여행자
traveler_count = 여행자: { NUMBER($count, maximumFractionDigits: 0) }명
interests = 관심사
interest_mixed = 골고루 조금씩
interest_culture = 문화와 음식
interest_nature = 야외와 자연

# 프레임워크의 말: 대화 상자의 단추, 표준 메뉴, 창 명령, 설정과 색상 패널.
# 프레임워크에는 한국어 카탈로그가 없어서 여기서 같은 ID로 덮어씁니다.

orv_ok = 확인
orv_cancel = 취소
orv_yes = 예
orv_no = 아니요
orv_done = 완료
orv_save = 저장
orv_open = 열기
orv_open_folder = 폴더 선택
orv_close = 닫기
orv_delete = 삭제
orv_cut = 잘라내기
orv_copy = 복사
orv_paste = 붙여넣기
orv_select_all = 모두 선택
orv_undo = 실행 취소
orv_redo = 다시 실행
orv_about = 정보
orv_quit = 종료
orv_preferences = 환경설정
orv_minimize = 최소화
orv_fullscreen = 전체 화면으로 전환
orv_edit = 편집
orv_about_app = { $app } 정보
orv_quit_app = { $app } 종료
orv_window = 창
orv_new_window = 새 창
orv_zoom = 확대/축소
orv_bring_all_front = 모두 앞으로 가져오기
orv_settings_language = 언어
orv_settings_theme = 화면 모드
orv_theme_light = 라이트
orv_theme_dark = 다크
orv_theme_system = 시스템 설정
orv_toggle_sidebar = 사이드바 보기/숨기기
orv_navigation_menu = 탐색 메뉴
orv_stepper_decrement = 줄이기
orv_stepper_increment = 늘리기
orv_file = 파일
orv_view = 보기
orv_help = 도움말
orv_menu = 메뉴
orv_services = 서비스
orv_hide = 숨기기
orv_hide_others = 기타 숨기기
orv_show_all = 모두 보기
orv_color = 색상
orv_color_hue = 색조
orv_color_shade = 채도와 밝기
orv_color_opacity = 불투명도
orv_settings = 설정
orv_check_for_updates = 업데이트 확인…
orv_settings_general = 일반
orv_settings_updates = 업데이트
orv_about_version = 버전 { $version }
orv_about_build = 빌드 { $build }
orv_about_website = 웹사이트
orv_about_source = 소스 코드
orv_about_privacy = 개인정보 처리방침
orv_about_licenses = 라이선스
orv_about_acknowledgements = 감사의 말
orv_settings_done = 완료
