#!/usr/bin/env bash
# Writes the seed inputs of every fuzz target into OUT/<target>/, one file per
# input: small valid and invalid examples of what each reader takes, and, for
# the binary formats, files made by the project's own lexicon generator. The
# reproducers that the project's tools make (reproducer_*) are generated here
# too, from what made them: the others are saved in fuzz/corpus/.
#
#   make_seeds.sh OUT LEXICON_TOOL SAMPLE_LEXICON NETWORK_TOOL ZEK_TOOL ZEK_FIXTURES
#                 [TINY_DAPSET CACHE_TOOL]
#
# NETWORK_TOOL is zentak_fuzz_networks (make_networks.cc), ZEK_TOOL
# zentak_fuzz_zek_sources (make_zek_sources.cc); ZEK_FIXTURES holds the
# golden rule sources of the parser tests. With the tests' tiny installation
# TINY_DAPSET and zentak_fuzz_tokenizer_cache (make_tokenizer_cache.cc), the
# seeds of the targets that read the installation's files are written too.
set -euo pipefail
out=$1 lexicon_tool=$2 sample_lexicon=$3 network_tool=$4 zek_tool=$5 zek_fixtures=$6
tiny_dapset=${7:-} cache_tool=${8:-}

# seed TARGET NAME PRINTF-FORMAT: one input written with printf's escapes.
seed() {
  mkdir -p "$out/$1"
  printf "$3" > "$out/$1/$2"
}

# repeat TEXT COUNT: TEXT written COUNT times.
repeat() { head -c "$2" /dev/zero | sed "s/\x0/$1/g"; }

# deep_readings COUNT: results JSON whose token has a reading nested COUNT
# component readings deep; once a stack overflow in the document reader.
deep_readings() {
  printf '{"sentences":[[1,0,1,[[3,0,1,"a",[],['
  repeat '["a","b",[' "$1"; printf '["c","d"]'; repeat ']]' "$1"
  printf ']]]]]}'
}

seed utf8 ascii 'haus'
seed utf8 umlaut 'Haust\303\274r'
seed utf8 four_bytes 'a\360\237\230\200b'
seed utf8 escapes 'a\\u00e4\\x41\\U0001F600\\.\\q'
seed utf8 bad_lead 'a\377b'
seed utf8 cut_sequence 'ab\303'
seed utf8 surrogate '\355\240\200'
seed utf8 overlong '\300\257'
seed utf8 trailing_backslash 'ab\\'
seed utf8 short_escape '\\u12'

# The first four bytes are the character a class is tested with.
seed char_class named '0\000\000\000:digit:'
seed char_class list 'x\000\000\000:#a-z\\u00e4#:'
seed char_class escaped_list '\344\000\000\000:#\\x41-\\U0000005A#:'
seed char_class brackets 'a[bc]d'
seed char_class range '[a-d]'
seed char_class escapes '[.x\\]-]'
seed char_class reversed '[z-a]'
seed char_class unicode_range '[\303\240-\303\277]'

# The first byte chooses: even a formatted string, odd an arc line.
seed arc_line formatted '\000(a|b){2,3}c.[:digit:]'
seed arc_line formatted_groups '\000((ab)+|c?)*\\('
seed arc_line plain '\001haus:haus[+Nn]'
seed arc_line multiword '\001new york:new york[+Prop]'
seed arc_line regex '\001regex:[:digit:]([:digit:])*:[input][eps][+Num]'
seed arc_line regex_counts '\001regex:(ab){2,4}c'

seed base64 padded 'aGF1cw=='
seed base64 unpadded 'aGF1cw'
seed base64 spaced 'aGF1\ncw =='
seed base64 outside_alphabet 'a*b'

seed version full '3.1.2'
seed version short '3'
seed version latest 'latest'
seed version in_name 'x@1.2.3.language'
seed version bad '3..1'

seed options object '{"a":"b","fuzz":"x,,y"}'
seed options nested '{"a":{"b":[1,2.5,null,true]}}'
seed options array '["a"]'
seed options broken '{"a":'
seed options trailing '{"a":"b"} x'

# Options text, purge policy and property key, separated by NUL bytes.
seed json_document full '{"language":"x","id":"d","sentences":[[1,0,9,[[2,0,9,"Sentence"],[2,0,3,"X",{"k":["v"],"n":null}],[3,0,3,"The",["p"],[["the","Det","f",[["t","Nn"]]]]],[3.7,4,7,"dog",{},{}],[true,0,0]],{"a":"b"}]]}'
seed json_document nested '{"document":{"sentences":{"s":[1,0,1,{"r":[3,0,1,"a",null,null]},[[1,2]]]}}}'
seed json_document short '{"sentences":[[1,0,3,[[3,0,3]]]]}'
seed json_document broken '{"sentences":'
deep_readings 50000 > "$out/json_document/reproducer_deep_readings"
seed results_reader full '{"language":"tiny","id":"d","document":{"sentences":[[1,0,30,[[2,21,29,"City",{"kind":["city","town"]}],[3,25,29,"York",["b","a","a"],[["york","Prop","+loc",[["y","N"]],7]]],[3.0,0,1,"J",[],[]],[true,0,0],[4,1,2]]]]}}'
seed results_reader top_sentences '{"sentences":[[1,0,1,[[2,0,1,"C",[["p"],"q"]]]]],"id":"x"}'
seed results_reader short_token '{"sentences":[[1,0,1,[]],[1,2,9,[[3,0,3]]]]}'
seed results_reader short_reading '{"sentences":[[1,0,1,[[3,0,1,"x",[],[["s"]]]]]]}'
seed results_reader wrong_types '{"sentences":[[1,"a",1,[]]],"language":1}'
seed results_reader not_object '[]'
seed results_reader broken '{"sentences":[[1,0,'
deep_readings 50000 > "$out/results_reader/deep_readings"
seed capi_options empty ''
seed capi_options defaults '{}\000{"domains":{"top":0}}\000root_path'
seed capi_options full_policy '{"x":"abcd"}\000{"languages":{"top":1,"life_time":0},"domains":{"top":2,"life_time":5},"interval":0}\000x'
seed capi_options bad_json '{bad\000{"domain":{}}\000nope'
seed capi_options bad_member '{"a":1}\000{"domains":{"size":1}}\000'
seed capi_options bad_values '{"root_path":"/nonexistent"}\000{"domains":{"top":"x"}}\000dapset'
seed capi_options not_object '[1]\000[]\000\377'
# capi_pipeline: the first byte's bits 0 and 1 are the expansion's flags.
seed capi_pipeline empty ''
seed capi_pipeline found '\001entity,english,entity@2.0( {"a": 1} )\000\000Person'
seed capi_pipeline latest_and_app '\000entity@latest,x@2.app,geo\000english\000B,A'
seed capi_pipeline dev '\002entity\000\000Person|City'
seed capi_pipeline no_names '\003nosuch,english-entity\000german\000'
seed capi_pipeline broken '\001entity(,)x@\000\000(|'
seed capi_pipeline not_utf8 '\000\377\376.dom\000\377\000\377,\377'

# Document options and text, separated by a NUL byte; analysed by "tiny" and
# run through "geo".
seed capi_analyze plain '\000John Zorvex lives in New York.'
seed capi_analyze no_options 'New York. Boom.'
seed capi_analyze profiled '{"id":"d1","profiler":"true"}\000John Zorvex lives in New York.'
seed capi_analyze unicode '{"unicode_offset":"true"}\000Zo\303\253 lives in K\303\266ln.'
seed capi_analyze json_input '{"input_type":"json"}\000{"sentences":[[1,0,8,[[3,0,3,"New"],[3,4,8,"York"]]]]}'
seed capi_analyze broken_json_input '{"input_type":"json"}\000{"sentences":[[1,0'
seed capi_analyze xml_input '{"input_type":"xml"}\000<a/>'
seed capi_analyze bad_options '{bad\000New York'
seed capi_analyze bad_text 'New \377York\303'
{ printf '{"input_type":"json"}\000'; deep_readings 50000; } \
  > "$out/capi_analyze/reproducer_deep_json_input"
# Runs of sentence marks, one sentence cut at the token limit again and again
# (once quadratic in the sentence repair), and a run of letters, periods and
# dashes, one word at every period (once quadratic in the sentence splitter).
for mark in period:. exclamation:! question:?; do
  { printf '\000'; head -c 40000 /dev/zero | sed "s/\x0/${mark#*:}/g"; } \
    > "$out/capi_analyze/reproducer_${mark%%:*}_run"
done
{ printf '\000'; head -c 10000 /dev/zero | sed 's/\x0/Ab.C-/g'; } \
  > "$out/capi_analyze/reproducer_abbreviation_run"

# The first byte chooses the lookup: word, tag, compound V2, V3, numbers,
# endings, cleaner, guesser.
seed lookup word '\000haus'
seed lookup tag_camel_case '\001#NewYork'
seed lookup tag_lower_case '\001#haus123maus'
seed lookup tag_mention '\001@Top10Songs'
seed lookup compound_v2 '\002hausmaus'
seed lookup compound_v3 '\003Haus-Maus'
seed lookup compound_numbers '\004haus42'
seed lookup endings '\005hausmaus'
seed lookup cleaner '\006haaaauus'
seed lookup guesser '\007hous'

# Each input is read as every table type.
seed id_tables ids '{"City":4,"Person":3,"Big":18446744073709551615,"f":2.5,"n":-1}'
seed id_tables files '{"12":"rules/a.zek","3":"r\303\251gles\\n\\u0001","3":"x"}'
seed id_tables id_list '[3,1,4294967297]'
seed id_tables empty_forms 'null'
seed id_tables definitions '{"X":[["p","entities"],["p",{"attributes":[["k","v"]],"function":"U","type":"AssignCaptureGroup"}],["q",{"array":[{"function":"V","type":"AssignCaptureGroup"}],"type":"vector<AssignCaptureGroup>"}],["r",{"type":"vector<AssignCaptureGroup>"}],["s",{"array":[],"type":"AttributeCollection"}]],"Y":null}'
seed id_tables incomplete_forms '{"X":[["p",{"function":"U"}],["q"],["r",{"type":"AttributeCollection"}]]}'
seed id_tables nested_lists '{"X":[["p",[[["a",{"array":[["b"]],"type":"vector<AssignCaptureGroup>"}]]]]]}'
seed id_tables broken '{"a":'
# Values nested 100,000 arrays deep, read once by recursion.
{ printf '{"X":[["p",'; repeat '[' 100000; printf '"x"'; repeat ']' 100000; printf ']]}'; } \
  > "$out/id_tables/reproducer_deep_nesting"

# Rule sources: the golden sources, generated ones, a few broken ones.
mkdir -p "$out/zek_source"
cp "$zek_fixtures"/*.zek "$out/zek_source/"
"$zek_tool" "$out/zek_source"
seed zek_source broken_body 'rule:{ ( <"a"> .. <"b"> | <"c"> ) };'
seed zek_source broken_lexicon 'lexicon:(input="x"){ a+ } = X'
seed zek_source functions 'rule:{ {<"a">} = qor::f } = zek::anaphora@(concept="P", scope="0:-1");'
seed zek_source escapes 'rule:{ <"\\u00e4\\x41[:digit:](a){2,1}"> };'
# A rule body 100,000 brackets deep: once a stack overflow.
{ printf 'rule:{ '; repeat '(' 100000; } > "$out/zek_source/reproducer_deep_nesting"

# Define variables: the table line, then the text resolved against it.
seed define_variables empty 'ab=x y\n'
seed define_variables no_reference 'ab=x y\na b c'
seed define_variables one_reference 'ab=x y\nx ${ab} z'
seed define_variables short_names 'ab=x y\n${a} ${_ab}'
seed define_variables undefined 'ab=x y\n${ab} ${zz}'
seed define_variables third_line 'ab=x y\nl1\nl2\n${zz}'
seed define_variables round_brackets 'ab=x y\n$(ab)'
seed define_variables nested 'city=b c;town=${city}x;d=$;formed=${d}{town};city=again\n${formed}'
seed define_variables forward 'early=${late} lost;late=x\n${early}${late}'
# Twelve defines, each naming the previous one ten times: once terabytes.
{ printf 'v0=xxxxxxxxxx'
  for i in $(seq 1 11); do printf ';v%d=' "$i"; repeat x 10 | sed "s/x/\${v$((i - 1))}/g"; done
  printf '\n${v11}${v6}${v6}'; } > "$out/define_variables/expansion_chain"
# Compile requests over the target's two sources (build_options_fuzz.cc).
seed build_options no_source '{"output_file":"x.dom"}'
seed build_options missing_folder '{"domains":"nowhere"}'
seed build_options folder '{"domains":".","output_file":"d.dom"}'
seed build_options files '{"input_files":"a.zek,,b.zek","output_file":"d.dom","force":"true"}'
seed build_options blank_piece '{"input_files":"a.zek, b.zek","output_file":"d.dom"}'
seed build_options ignore_hex '{"input_files":"a.zek","output_file":"d.dom","ignore_codes":"0x80"}'
seed build_options ignore_text '{"input_files":"b.zek","output_file":"d.dom","ignore_codes":"abc"}'
seed build_options base64 '{"zek_base64":"cnVsZTogeyA8ImEiPiB9ID0gQWE7","output_file":"d.dom","unit_test":"true"}'
seed build_options base64_type '{"zek_base64":5}'
seed build_options retry '{"input_files":"a.zek","output_file":"d.dom","retry":"true","parse_only":"true"}'

mkdir -p "$out/transducer_file" "$out/store"
"$lexicon_tool" "$sample_lexicon" --fst "$out/transducer_file/sample_lexicon.fst"
# Two arcs read each lower-case letter, in a loop: a 26-letter word once took
# 17 s before the whole-word walk was capped.
printf 'regex:([:lower:]|.)+\n' |
  "$lexicon_tool" - --fst "$out/transducer_file/reproducer_letter_loop.fst"
"$network_tool" "$out/transducer_file"
rm -f "$out/store/sample_lexicon.dom"
"$lexicon_tool" "$sample_lexicon" --store "$out/store/sample_lexicon.dom" --key lexicon \
  --attributes "language=de"

[ -n "$tiny_dapset" ] || exit 0
# Language files: the first byte chooses the file of "tinytag" that the rest
# replaces (the order of language_files_fuzzer.cc).
mkdir -p "$out/language_files"
language_seed() {
  { printf "$2"; cat "$3"; } > "$out/language_files/$1"
}
language_seed description '\000' "$tiny_dapset/tinytag.language"
language_seed rules '\001' "$tiny_dapset/tiny.rules"
cp "$tiny_dapset/tiny.rules" "$out/language_files/tiny.rules"
"$cache_tool" "$out/language_files/tiny.rules"
language_seed rules_cache '\002' "$out/language_files/tiny.rules_cache"
rm "$out/language_files/tiny.rules" "$out/language_files/tiny.rules_cache"
language_seed abbreviations '\003' "$tiny_dapset/tiny.abbrev"
language_seed apostrophes '\004' "$tiny_dapset/tiny.apostrophe"
language_seed measures '\005' "$tiny_dapset/tiny.measure"
language_seed hmm '\006' "$tiny_dapset/tiny.hmm"
seed language_files description_broken '\000{"tokenizer":"tiny.rules",'
seed language_files description_types '\000{"tokenizer":1,"morph_chain":{"file":null},"hmm":[],"detect_headers":"x"}'
seed language_files description_mapper '\000{"tokenizer":"tiny.rules","morph_chain":[],"tokenizer_mapper":[[200,"a"],[-1,"b"],[2147483648,"c"]]}'
seed language_files description_elsewhere '\000{"tokenizer":"../tiny.rules","abbreviations":"../dapset/tiny.abbrev","morph_chain":[]}'
seed language_files rules_syntax '\001$Word = [\\p{L}]+;\n$Word {200};\n[[:L:]-{300};'
seed language_files rules_empty '\001'
seed language_files abbreviation_regex '\003(a+)+$\n[z-a]\n\\\n(?<x>.)\\k<y>'
seed language_files measure_groups '\005(((((((((((x)))))))))))+'

# Domain files: the installation's own, each run as a whole.
mkdir -p "$out/domain_file"
for name in geo people firms; do
  cp "$tiny_dapset/$name.dom" "$out/domain_file/$name.dom"
done
seed domain_file not_a_database 'SQLite format 3\000'

# Domain information beside a copy of geo.
mkdir -p "$out/domain_info"
for name in people pipe_y pipe_z; do
  cp "$tiny_dapset/$name.dom_info" "$out/domain_info/$name.dom_info"
done
seed domain_info concepts_text '{"concepts":"City,,Person, x"}'
seed domain_info concepts_object '{"concepts":{"a":"City","b":"Person"},"anaphora":true,"instances":false}'
seed domain_info wrong_types '{"concepts":[1],"dependencies":"geo","no_crlf":{"a":1},"anaphora":"yes"}'
seed domain_info dependencies '{"dependencies":["people","pipe_x"],"imports":["firms"],"no_crlf":["City"]}'
seed domain_info itself '{"dependencies":["fuzz"],"imports":["fuzz"]}'
seed domain_info elsewhere '{"dependencies":["../dapset/geo","zentak/../people"]}'
seed domain_info blank ' \n'
seed domain_info broken '{"concepts":'
# Nested 100,000 arrays deep: refused before the information is copied or
# written out, which recurses once per level.
{ printf '{"concepts":'; repeat '[' 100000; repeat ']' 100000; printf '}'; } \
  > "$out/domain_info/reproducer_deep_nesting"
