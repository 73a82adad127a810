# The fuzz targets (names without _fuzz) and their dictionaries; sourced by run_fuzzers.sh
# and long_fuzz.sh, with $here set to this folder.
all_targets="json_getters json_file aes_decrypt privateinfo sprite_frames particle bmfont input_script
  save_game app_settings user_defaults image public_info command_line http_response"

dict_of() {
  case $1 in
    json_*|app_settings|save_game|public_info) echo "-dict=$here/json.dict" ;;
    privateinfo) echo "-dict=$here/privateinfo.dict" ;;
    sprite_frames|particle) echo "-dict=$here/plist.dict" ;;
    bmfont) echo "-dict=$here/bmfont.dict" ;;
    http_response) echo "-dict=$here/http.dict" ;;
  esac
}
